/*
 * Evaluates trees of single-precision values by recursion: a node's value() asks its operands for
 * theirs, and string functions hand table positions on as floats. Nodes own their operands and
 * delete them. A thread-local flag links the nodes: a comparison with an unknown operator clears
 * it, and composite nodes then give a fixed answer without visiting their operands until
 * SetEvaluationOk() raises it again. simplify() may delete the node it is called on, so callers
 * must keep the returned pointer instead of the old one. Functions of other modules are found and
 * built through their meta-class names.
 */
#include "plugins/Grammarcore/Values.h"

#include "plugins/Grammarcore/GrammarcoreModule.h"
#include "plugins/Grammarcore/Scanning.h"

#include "base/GRTTIObject.h"
#include "math/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

G_IMPLEMENT_META(RealSuite, GCollection, &g_hGrammarcoreModule)

G_IMPLEMENT_RTTI(AppSpecificFunction, GObject)
const GMetaClass AppSpecificFunction::gMetaClass_(&g_hGrammarcoreModule,
                                                  AppSpecificFunction::gTypeInfo_,
                                                  "LSysFunction::AppSpecificFunction", nullptr,
                                                  &GDefaultDestroyer<AppSpecificFunction>,
                                                  &GObject::gMetaClass_);
const GMetaClass* AppSpecificFunction::getMetaClass() const
{
    return &gMetaClass_;
}

namespace LSys
{
// Read by every composite value.
constinit thread_local bool tEvaluationOk __attribute__((tls_model("initial-exec"))) = true;
} // namespace LSys

namespace
{
const float kFalse = 0.0f;
const float kTrue = 1.0f;
// Positions count from 0, so -1 cannot be mistaken for a string that was found.
const float kNoString = -1.0f;
/// Room for one formatted piece, its terminating zero included.
const size_t kPieceBuffer = 512;
// These limits keep a number within the buffer: the largest float has 39 digits before the point,
// so with sign, point and 200 decimals it takes 241 characters, and a padded one at most 255.
const int kMaxWidth = 255;
const int kMaxPrecision = 200;

// Reuses the position of an equal string and inserts a heap copy only when there is none, so
// evaluating the same expression again does not grow the table.
long PositionOf(GStringSuite& strings, const GString& text)
{
    const long found = strings.indexOf(text.c_str());
    return found >= 0 ? found : strings.insert(new GString(text));
}
} // namespace

namespace LSys
{
bool EvaluationOk()
{
    return tEvaluationOk;
}

void SetEvaluationOk(bool ok)
{
    tEvaluationOk = ok;
}
} // namespace LSys

// ---- Real --------------------------------------------------------------------

Real::~Real() = default;

float Real::value()
{
    return 0;
}

bool Real::booleanValue()
{
    // NaN reads as false, since Truncate makes it 0; 257 reads as true, since its low byte is 1.
    return (LSys::Truncate(value()) & 0xff) != 0;
}

Real* Real::simplify()
{
    return this;
}

// The four base operators neither keep nor delete the operand, so it stays the caller's.
Real& Real::operator+=(Real&)
{
    return *this;
}
Real& Real::operator-=(Real&)
{
    return *this;
}
Real& Real::operator*=(Real&)
{
    return *this;
}
Real& Real::operator/=(Real&)
{
    return *this;
}

void Real::report()
{
    std::printf("\nError: Real.report() called.\n");
}

void RealConst::report()
{
    std::printf("%g /* RealConst */ ", double(constant));
}

// ---- Comparison --------------------------------------------------------------

Comparison::Comparison(Real* a, Real* b, int code) : first(a), second(b), op(code) {}

Comparison::~Comparison()
{
    delete first;
    delete second;
}

float Comparison::value()
{
    // Tested before the flag, so the default case below can only mean LessOrEqual.
    if (op < Equal || op > LessOrEqual)
    {
        LSys::SetEvaluationOk(false);
        return kFalse;
    }
    if (!LSys::EvaluationOk())
        return kFalse;
    // An operand may clear the flag while it runs, and the result is then built on its fixed
    // answer. Only EvaluationOk() afterwards tells this from a real result.
    const float a = first->value();
    const float b = second->value();
    bool holds = false;
    // The comparisons are exact, without tolerance. With a NaN operand only NotEqual holds.
    switch (op)
    {
    case Equal:
        holds = a == b;
        break;
    case NotEqual:
        holds = a != b;
        break;
    case Greater:
        holds = a > b;
        break;
    case GreaterOrEqual:
        holds = a >= b;
        break;
    case Less:
        holds = a < b;
        break;
    default:
        holds = a <= b;
        break;
    }
    return holds ? kTrue : kFalse;
}

Real* Comparison::simplify()
{
    // The operand may delete itself here, so the returned pointer must replace the old one.
    first = first->simplify();
    second = second->simplify();
    return this;
}

// ---- sums and products -------------------------------------------------------

float Expression::value()
{
    if (!LSys::EvaluationOk())
        return kTrue;
    // Added terms come first, then subtracted ones: 5 added with 1 and 1 subtracted gives 3. An
    // empty sum is 0.
    float sum = 0;
    const long na = added.getCount(), ns = subtracted.getCount();
    for (long i = 0; i < na; ++i)
        sum += added.valueAt(i);
    for (long i = 0; i < ns; ++i)
        sum -= subtracted.valueAt(i);
    return sum;
}

// A sum or product holding a single added term collapses into that term, through several levels if
// they are nested. Otherwise the node stays and its lists are packed.
Real* Expression::simplify()
{
    if (subtracted.getCount() == 0 && added.getCount() == 1)
    {
        Real* only = added.at(0);
        // The list owns its terms, so the term must leave it before this node is deleted, or it
        // would be destroyed along with the node.
        added.at_remove(0);
        Real* simpler = only->simplify();
        delete this;
        return simpler;
    }
    pack();
    return this;
}

// Stores the operand's address and later deletes it, so it must come from new and belong to no
// other node.
Real& Expression::operator+=(Real& operand)
{
    added.insert(&operand);
    return *this;
}

Real& Expression::operator-=(Real& operand)
{
    subtracted.insert(&operand);
    return *this;
}

void Expression::pack()
{
    added.pack();
    subtracted.pack();
}

// Factors 6 and 4 with divisor 3 give 24 / 3 = 8; an empty product is 1. A zero divisor is not
// caught here and gives infinity or NaN, which Truncate later maps to a range end or 0.
float Product::value()
{
    if (!LSys::EvaluationOk())
        return kTrue;
    float product = 1;
    const long nf = added.getCount(), nd = subtracted.getCount();
    for (long i = 0; i < nf; ++i)
        product *= added.valueAt(i);
    for (long i = 0; i < nd; ++i)
        product /= subtracted.valueAt(i);
    return product;
}

Real& Product::operator*=(Real& operand)
{
    added.insert(&operand);
    return *this;
}

Real& Product::operator/=(Real& operand)
{
    subtracted.insert(&operand);
    return *this;
}

// ---- functions ---------------------------------------------------------------

RealUnaryFunction::~RealUnaryFunction()
{
    delete arg1;
}
RealBinaryFunction::~RealBinaryFunction()
{
    delete arg2;
}
// Each level deletes just its own argument; the base destructors then free the others.
RealTernaryFunction::~RealTernaryFunction()
{
    delete arg3;
}

// Drops the fraction toward zero, -2.7 giving -2, without the 32-bit limits of LSys::Truncate.
float RealInt::value()
{
    return std::trunc(arg1->value());
}

float RealAbs::value()
{
    return std::fabs(arg1->value());
}

float RealSign::value()
{
    // NaN fails both tests and gives 0.
    const float x = arg1->value();
    return x > 0 ? 1.0f : x < 0 ? -1.0f : 0.0f;
}

float RealSqrt::value()
{
    const float x = arg1->value();
    // Testing x > 0 also sends NaN to 0, not just negative input.
    return x > 0 ? std::sqrt(x) : 0.0f;
}

float RealSinus::value()
{
    return std::sin(arg1->value());
}

float RealCosinus::value()
{
    return std::cos(arg1->value());
}

float RealTangens::value()
{
    const float x = arg1->value();
    // Only an exact zero of the cosine is replaced; near a pole the result is just very large.
    // Angles are in radians.
    return std::cos(x) == 0.0f ? 0.0f : std::tan(x);
}

float RealCotangens::value()
{
    const float x = arg1->value();
    return std::sin(x) == 0.0f ? 0.0f : 1.0f / std::tan(x);
}

float RealArcSinus::value()
{
    const float x = arg1->value();
    // Outside -1 to 1 the answer is 0, but NaN fails the test and passes through.
    return std::fabs(x) > 1.0f ? 0.0f : std::asin(x);
}

float RealArcCosinus::value()
{
    const float x = arg1->value();
    return std::fabs(x) > 1.0f ? 0.0f : std::acos(x);
}

float RealArcTangens::value()
{
    return std::atan(arg1->value());
}

float RealExponent::value()
{
    return std::exp(arg1->value());
}

float RealLn::value()
{
    const float x = arg1->value();
    return x > 0 ? std::log(x) : 0.0f;
}

float RealRandom::value()
{
    if (!LSys::EvaluationOk())
        return kTrue;
    const float a = arg1->value();
    const float b = arg2->value();
    const float r = float(Math::Rand());
    // With a = 2, b = 6 and r = 0.25 this gives 3. Each evaluation draws anew, so the result must
    // not be cached as a constant.
    return a + r * (b - a);
}

float RealMax::value()
{
    if (!LSys::EvaluationOk())
        return kTrue;
    const float a = arg1->value();
    const float b = arg2->value();
    return a > b ? a : b;
}

float RealMin::value()
{
    if (!LSys::EvaluationOk())
        return kTrue;
    const float a = arg1->value();
    const float b = arg2->value();
    return b <= a ? b : a;
}

float RealStep::value()
{
    if (!LSys::EvaluationOk())
        return kTrue;
    const float edge = arg1->value();
    const float x = arg2->value();
    return x >= edge ? 1.0f : 0.0f;
}

float RealPulse::value()
{
    if (!LSys::EvaluationOk())
        return 0.0f;
    const float a = arg1->value();
    const float b = arg2->value();
    const float x = arg3->value();
    // Both ends count as inside; with a > b the answer is 0 for every x.
    return a <= x && x <= b ? 1.0f : 0.0f;
}

float RealLinearStep::value()
{
    if (!LSys::EvaluationOk())
        return 0.0f;
    const float a = arg1->value();
    const float b = arg2->value();
    const float x = arg3->value();
    if (x <= a)
        return 0.0f;
    if (x >= b)
        return 1.0f;
    // The returns above leave a < x < b for ordinary numbers, so the divisor is not zero even when
    // a equals b. With a = 2, b = 6 and x = 3 the result is 0.25.
    return (x - a) / (b - a);
}

float RealSmoothStep::value()
{
    if (!LSys::EvaluationOk())
        return 0.0f;
    const float a = arg1->value();
    const float b = arg2->value();
    const float x = arg3->value();
    if (x <= a)
        return 0.0f;
    if (x >= b)
        return 1.0f;
    const float t = (x - a) / (b - a);
    // Flattens the ramp at both ends: t = 0.25 gives 0.0625 * 2.5 = 0.15625.
    return t * t * (3.0f - 2.0f * t);
}

// ---- functions of any arity --------------------------------------------------

AnyArityFunction::AnyArityFunction(RealSuite* list) : arguments(list ? list : new RealSuite) {}

AnyArityFunction::~AnyArityFunction()
{
    delete arguments;
}

// With "ab" at 0 and "c" at 1, arguments 0 and 1 give the position of "abc". One invalid position
// makes the whole result -1; no arguments give the position of the empty string.
float Concatenation::value()
{
    if (!strings || !LSys::EvaluationOk())
        return kNoString;
    GString joined;
    const long n = arguments->getCount();
    for (long i = 0; i < n; ++i)
    {
        const long position = LSys::Truncate(arguments->valueAt(i));
        if (!strings->indexValid(position))
            return kNoString;
        joined += *strings->at(position);
    }
    return float(PositionOf(*strings, joined));
}

namespace
{
/// One piece's output: its text with the one conversion it holds replaced
/// by the value; "~" when the conversion is not one of ours ("#" with "d"
/// is not).
std::string FormatPiece(const std::string& piece, float value)
{
    const size_t percent = piece.find('%');
    if (percent == std::string::npos)
        return "~";
    size_t i = percent + 1;
    std::string flags;
    while (i < piece.size() && std::string("-+ #0").find(piece[i]) != std::string::npos)
        if (flags.size() < 5)
            flags += piece[i++];
        else
            ++i;
    // Clamping after each digit keeps long digit runs from overflowing: "999" with limit 255 goes
    // 9, 99, 255.
    auto readNumber = [&](int limit, bool& given)
    {
        long n = 0;
        given = false;
        while (i < piece.size() && piece[i] >= '0' && piece[i] <= '9')
        {
            given = true;
            n = std::min<long>(n * 10 + (piece[i++] - '0'), limit);
        }
        return int(n);
    };
    bool hasWidth = false, hasPrecision = false;
    const int width = readNumber(kMaxWidth, hasWidth);
    int precision = 0;
    if (i < piece.size() && piece[i] == '.')
    {
        ++i;
        precision = readNumber(kMaxPrecision, hasPrecision);
        // A point without digits means precision 0, as in printf.
        hasPrecision = true;
    }
    if (i >= piece.size() || (piece[i] != 'f' && piece[i] != 'd'))
        return "~";
    const char conversion = piece[i];
    // The alternative form is undefined for integers.
    if (conversion == 'd' && flags.find('#') != std::string::npos)
        return "~";
    // The conversion is rebuilt from the parsed parts, so snprintf sees exactly one, matching the
    // type of the argument passed. The text around it is joined on afterwards.
    std::string format = "%" + flags;
    if (hasWidth)
        format += std::to_string(width);
    if (hasPrecision)
        format += "." + std::to_string(precision);
    char buffer[kPieceBuffer];
    if (conversion == 'f')
    {
        format += 'f';
        std::snprintf(buffer, sizeof buffer, format.c_str(), double(value));
    }
    else
    {
        format += 'd';
        // %d truncates, 2.7 giving 2, and Truncate has already limited the value to what an int
        // holds.
        std::snprintf(buffer, sizeof buffer, format.c_str(), int(LSys::Truncate(value)));
    }
    std::string out = piece.substr(0, percent) + buffer + piece.substr(i + 1);
    if (out.size() > kPieceBuffer - 1)
        out.resize(kPieceBuffer - 1);
    return out;
}
} // namespace

// Gives each value one piece, which ends just before the second percent sign. "x=%f, y=%d!" with
// 1.5 and 2 splits into "x=%f, y=" and "%d!", giving "x=1.500000, y=2!". Pieces without a value
// are dropped.
GString StringFormat::Format(const GString& format, const float* values, long count)
{
    const std::string& f = format.str();
    std::string result;
    size_t start = 0;
    for (long k = 0; k < count; ++k)
    {
        std::string piece;
        // Values beyond the last piece each add "~", since a single last character cannot hold a
        // conversion: "%d" with 1 and 2 gives "1~".
        if (start >= f.size())
            piece = f.empty() ? std::string() : f.substr(f.size() - 1);
        else
        {
            const size_t first = f.find('%', start);
            // The npos test matters: npos + 1 wraps to 0 and would restart the search at the
            // beginning.
            const size_t second = first == std::string::npos ? first : f.find('%', first + 1);
            const size_t end = second == std::string::npos ? f.size() : second;
            piece = f.substr(start, end - start);
            start = end;
        }
        result += FormatPiece(piece, values[k]);
    }
    return GString(result);
}

float StringFormat::value()
{
    if (!strings || !LSys::EvaluationOk() || arguments->getCount() == 0)
        return kNoString;
    const long formatPosition = LSys::Truncate(arguments->valueAt(0));
    if (!strings->indexValid(formatPosition))
        return kNoString;
    const long n = arguments->getCount();
    // A format without numbers is returned as it stands, its percent signs unprocessed.
    if (n == 1)
        return float(formatPosition);
    std::vector<float> values(size_t(n - 1));
    for (long k = 1; k < n; ++k)
        values[size_t(k - 1)] = arguments->valueAt(k);
    const GString text = Format(*strings->at(formatPosition), values.data(), n - 1);
    return float(PositionOf(*strings, text));
}

// ---- application functions ---------------------------------------------------

GString AppSpecificFunction::ClassName(const char* name)
{
    return GString("LSysFunction::") + (name ? name : "");
}

bool AppSpecificFunction::exists(const char* name)
{
    return GMetaClass::FindByName(ClassName(name).c_str()) != nullptr;
}

// The caller owns the result. Null can also mean that the name is registered for an object of
// another class, so exists() does not guarantee a function here.
AppSpecificFunction* AppSpecificFunction::build(const char* name)
{
    const GMetaClass* meta = GMetaClass::FindByName(ClassName(name).c_str());
    if (!meta)
        return nullptr;
    GRTTIObject* object = meta->buildObject();
    AppSpecificFunction* function = g_cast<AppSpecificFunction>(object);
    // An object of the wrong class goes back to the meta-class that built it.
    if (!function && object)
        meta->destroyObject(object);
    return function;
}
