/*
 * Moves a point downhill on a scalar function of several variables. BaseMinimizer::minimize() owns
 * the loop, and the subclasses supply the move, the step control and the stopping test through
 * virtual calls that share m_x, m_delta, m_gradient and m_step. The order matters:
 * calculate_delta() fills the gradient and the move, increment() applies it, and change_step()
 * then judges that same pair. Minimizer leaves this loop and walks down the summed squares of its
 * constraints with working vectors of its own. Functions and constraints are held by pointer and
 * must outlive the minimiser that uses them.
 */
#include "math/Minimisers.h"

#include "math/MathModule.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <cmath>

// AbstractMinimizer takes the non-abstract macro in spite of its name: it implements what
// BaseMinimizer leaves pure and can be built without arguments.
G_IMPLEMENT_ABSTRACT_META(AbsFuncBase, GStreamable, &g_hMathModule)
G_IMPLEMENT_ABSTRACT_META(MultiDimFunc, AbsFuncBase, &g_hMathModule)
G_IMPLEMENT_ABSTRACT_META(BaseMinimizer, GStreamable, &g_hMathModule)
G_IMPLEMENT_META(AbstractMinimizer, BaseMinimizer, &g_hMathModule)
G_IMPLEMENT_META(DeltaMinimizer, AbstractMinimizer, &g_hMathModule)

namespace
{
// The function of minimisers made without one; it lives as long as the
// library.
MultiDimFunc& defaultFunction()
{
    // Allocated once and never deleted, so minimisers destroyed during static destruction can
    // still refer to it. Those made without a function share this one object.
    static DefaultFunc* f = new DefaultFunc;
    return *f;
}
} // namespace

// --- functions ----------------------------------------------------------------------

AbsFuncBase::~AbsFuncBase() = default;

void AbsFuncBase::write(opstream& os)
{
    os.writeDWord(0);
}

void AbsFuncBase::read(ipstream& is)
{
    is.readDWord();
    is.check();
}

MultiDimFunc::~MultiDimFunc() = default;

// A function that keeps this version shows a zero gradient, so an AbstractMinimizer over it stays
// where it is unless need_grad(true) selects differences of get_value().
double MultiDimFunc::get_gradient(int, const MultiDimVector&) const
{
    return 0.0;
}

// Goes through the virtual component version, so a subclass that overrides only that one also gets
// a matching vector.
MultiDimVector MultiDimFunc::get_gradient(const MultiDimVector& x) const
{
    int n = get_dimension();
    MultiDimVector g(n);
    for (int i = 0; i < n; ++i)
        g[i] = get_gradient(i, x);
    return g;
}

int MultiDimFunc::get_nb_of_derivs() const
{
    return 1;
}

void MultiDimFunc::get_second_deriv(const FMatrix&) const {}

double MultiDimFunc::get_second_deriv(int, int, const MultiDimVector&) const
{
    return 0.0;
}

// Only indices[0] is read, and a null indices gives 0 instead of being dereferenced.
double MultiDimFunc::get_deriv(const int* indices, int order, const MultiDimVector& x) const
{
    return order == 1 && indices ? get_gradient(indices[0], x) : 0.0;
}

DefaultFunc::~DefaultFunc() = default;

int DefaultFunc::get_dimension() const
{
    return 3;
}

double DefaultFunc::get_value(const MultiDimVector&) const
{
    return 1.0;
}

double DefaultFunc::get_gradient(int, const MultiDimVector&) const
{
    return 0.0;
}

MultiDimVector DefaultFunc::get_gradient(const MultiDimVector&) const
{
    MultiDimVector g(3);
    g = 0.0;
    return g;
}

ExpConstFunc::ExpConstFunc(TGCollection<MultiDimFunc>* constraints) : m_constraints(constraints) {}

ExpConstFunc::~ExpConstFunc() = default;

// The first constraint stands for the whole set: constraints of differing dimensions are not
// detected here. The collection is read at each call, so later additions and removals count.
int ExpConstFunc::get_dimension() const
{
    return m_constraints && m_constraints->getCount() > 0 ? m_constraints->at(0)->get_dimension()
                                                          : 0;
}

double ExpConstFunc::get_value(const MultiDimVector& x) const
{
    double sum = 0.0;
    if (m_constraints)
        for (long k = 0; k < m_constraints->getCount(); ++k)
        {
            double c = m_constraints->at(k)->get_value(x);
            sum += c * c;
        }
    return sum;
}

// The factor 2 from differentiating c^2 is left out, so this is half the slope of get_value() with
// the same direction. With one constraint where c = 3 and dc/dx_i = 2 it returns 6, while the
// square changes at a rate of 12.
double ExpConstFunc::get_gradient(int i, const MultiDimVector& x) const
{
    double sum = 0.0;
    if (m_constraints)
        for (long k = 0; k < m_constraints->getCount(); ++k)
        {
            const MultiDimFunc* c = m_constraints->at(k);
            sum += c->get_value(x) * c->get_gradient(i, x);
        }
    return sum;
}

MultiDimVector ExpConstFunc::get_gradient(const MultiDimVector& x) const
{
    int n = get_dimension();
    MultiDimVector g(n);
    for (int i = 0; i < n; ++i)
        g[i] = get_gradient(i, x);
    return g;
}

// --- BaseMinimizer ---------------------------------------------------------------------

BaseMinimizer::~BaseMinimizer() = default;

// The body runs at least once, since the test comes last. A change_step() that returns false must
// leave m_delta as it was, because step_undo() relies on it. The step it adapts takes effect in
// the next calculate_delta().
void BaseMinimizer::minimize()
{
    double newValue = get_value();
    itteration_begins();
    double oldValue;
    do
    {
        new_itteration();
        calculate_delta();
        increment();
        oldValue = newValue;
        newValue = get_value();
        if (!change_step(oldValue, newValue))
        {
            // The value is taken again after the undo, so that the stopping test and the next pass
            // compare against the point actually held, not the refused one.
            step_undo();
            newValue = get_value();
        }
    } while (conditions_valid(oldValue, newValue));
    itteration_ended();
}

void BaseMinimizer::new_itteration() {}
void BaseMinimizer::itteration_begins() {}
void BaseMinimizer::itteration_ended() {}

// --- AbstractMinimizer ------------------------------------------------------------------

AbstractMinimizer::AbstractMinimizer() : AbstractMinimizer(defaultFunction()) {}

AbstractMinimizer::AbstractMinimizer(MultiDimFunc& f) : AbstractMinimizer(f, 0.01, 0.001) {}

AbstractMinimizer::AbstractMinimizer(MultiDimFunc& f, double step, double precision)
    : m_func(&f), m_step(step), m_precision(precision), m_x(f.get_dimension()),
      m_delta(f.get_dimension()), m_gradient(f.get_dimension())
{
}

// The copy refers to the same function object. The gradient is only given its size, because
// calculate_delta() refills it before change_step() reads it.
AbstractMinimizer::AbstractMinimizer(const AbstractMinimizer& o)
    : BaseMinimizer(o), m_func(o.m_func), m_count(o.m_count), m_step(o.m_step),
      m_precision(o.m_precision), m_lapproxMin(o.m_lapproxMin), m_lapproxMax(o.m_lapproxMax),
      m_stepFactor(o.m_stepFactor), m_numericGradient(o.m_numericGradient), m_x(o.m_x),
      m_delta(o.m_delta), m_gradient(o.m_gradient.getDimension())
{
}

AbstractMinimizer& AbstractMinimizer::operator=(const AbstractMinimizer& o)
{
    if (this == &o)
        return *this;
    BaseMinimizer::operator=(o);
    m_func = o.m_func;
    m_count = o.m_count;
    m_step = o.m_step;
    m_precision = o.m_precision;
    m_lapproxMin = o.m_lapproxMin;
    m_lapproxMax = o.m_lapproxMax;
    m_stepFactor = o.m_stepFactor;
    m_numericGradient = o.m_numericGradient;
    MultiDimVector x(o.m_x), delta(o.m_delta);
    m_x.setDimension(x.getDimension());
    m_x = x;
    m_delta.setDimension(delta.getDimension());
    m_delta = delta;
    m_gradient.setDimension(o.m_gradient.getDimension());
    return *this;
}

AbstractMinimizer::~AbstractMinimizer() = default;

// Coordinates common to both dimensions are kept: going from 3 to 5 keeps the first three, going
// from 5 to 2 keeps the first two. The old point is copied first, so this does not depend on what
// setDimension() does to the contents.
void AbstractMinimizer::set_func(MultiDimFunc& f)
{
    m_func = &f;
    int n = f.get_dimension();
    if (m_x.getDimension() != n)
    {
        MultiDimVector x(m_x);
        m_x.setDimension(n);
        for (int i = 0; i < n && i < x.getDimension(); ++i)
            m_x[i] = x[i];
    }
    if (m_delta.getDimension() != n)
        m_delta.setDimension(n);
    if (m_gradient.getDimension() != n)
        m_gradient.setDimension(n);
}

void AbstractMinimizer::set_data(const MultiDimVector& x0)
{
    m_x = x0;
}

// The function's dimension is asked again here because set_data() and read() do not compare the
// point with it. A wrong point or move is an error, while the gradient is scratch space and is
// simply resized.
void AbstractMinimizer::minimize()
{
    int n = m_func->get_dimension();
    if (m_x.getDimension() != n || m_delta.getDimension() != n)
        throw GLibraryException("The minimiser's point does not have its function's dimension");
    if (m_gradient.getDimension() != n)
        m_gradient.setDimension(n);
    BaseMinimizer::minimize();
}

void AbstractMinimizer::new_itteration()
{
    ++m_count;
}

double AbstractMinimizer::get_value()
{
    return m_func->get_value(m_x);
}

void AbstractMinimizer::increment()
{
    m_x += m_delta;
}

void AbstractMinimizer::step_undo()
{
    m_x -= m_delta;
}

// The numeric branch costs two function values per component and shifts m_x in place. Its h
// follows the current step, so it narrows as the step shrinks. For f = x^2 at x = 1 with step
// 0.01, h is 0.005 and (1.010025 - 0.990025) / 0.01 gives 2.
void AbstractMinimizer::calculate_grad(MultiDimVector& g)
{
    int n = m_func->get_dimension();
    if (g.getDimension() != n)
        g.setDimension(n);
    if (!m_numericGradient)
    {
        for (int i = n - 1; i >= 0; --i)
            g[i] = m_func->get_gradient(i, m_x);
        return;
    }
    double h = m_step / 2.0;
    for (int i = n - 1; i >= 0; --i)
    {
        double keep = m_x[i];
        m_x[i] = keep + h;
        double up = m_func->get_value(m_x);
        m_x[i] = keep - h;
        double down = m_func->get_value(m_x);
        // The saved value is put back, not recomputed by adding h, so rounding cannot make the
        // point drift.
        m_x[i] = keep;
        g[i] = (up - down) / (2.0 * h);
    }
}

// The move has length m_step whatever the size of the gradient: with step 0.01 and gradient (3, 4)
// the length is 5 and the move is (-0.006, -0.008).
void AbstractMinimizer::calculate_delta()
{
    calculate_grad(m_gradient);
    double len = m_gradient.length();
    if (m_delta.getDimension() != m_gradient.getDimension())
        m_delta.setDimension(m_gradient.getDimension());
    // Written as a negated comparison so that a NaN length is caught as well as 0.
    if (!(len > 0.0) || !std::isfinite(len))
    {
        // A stationary point (or no usable gradient): stay where we are.
        m_delta = 0.0;
        return;
    }
    for (int i = 0; i < m_delta.getDimension(); ++i)
        m_delta[i] = -(m_step / len) * m_gradient[i];
}

// The comma is the vectors' scalar product, giving the change a linear function would show. With
// predicted -0.02 and actual -0.019 the relative error is about 0.053, below the default 0.1, so
// the step doubles. A rise halves it and refuses the move. When actual is 0 the quotient is
// infinite or NaN, the comparison fails and the step stays.
bool AbstractMinimizer::change_step(double& oldValue, double& newValue)
{
    double predicted = (m_delta, m_gradient);
    double actual = newValue - oldValue;
    if (actual > 0.0)
    {
        m_step /= m_stepFactor;
        return false;
    }
    if (std::fabs((actual - predicted) / actual) < m_lapproxMin)
        m_step *= m_stepFactor;
    return true;
}

// The count is raised before this test, so a run starting from 0 makes at most 41 passes. A NaN
// value also ends the loop, since the comparison is then false.
bool AbstractMinimizer::conditions_valid(double oldValue, double newValue)
{
    return m_count <= 40 && std::fabs(oldValue - newValue) > m_precision;
}

void AbstractMinimizer::write_state(FILE* file) const
{
    std::fprintf(file, "Count = %d \n", m_count);
    std::fprintf(file, "step  = %f \n", m_step);
    for (int i = 0; i < m_x.getDimension(); ++i)
        std::fprintf(file, "%f", m_x[i]);
    std::fprintf(file, "\n\n");
}

// The function writes only its own state, not which class it is. The order here must stay in step
// with read(), including the flag that sits between the precision and the three step-control
// values.
void AbstractMinimizer::write(opstream& os)
{
    os.writeDWord(0);
    m_func->write(os);
    m_x.write(os);
    m_delta.write(os);
    os.writeDWord(uint32_t(m_count));
    os << m_step << m_precision;
    os.writeDWord(m_numericGradient ? 1 : 0);
    os << m_lapproxMin << m_lapproxMax << m_stepFactor;
}

// The function must already be bound and of the kind that was written, since its state is read
// into the existing object. The minimiser's own values go to locals first and are assigned only
// after is.check(), so a failure there does not leave them half replaced.
void AbstractMinimizer::read(ipstream& is)
{
    is.readDWord();
    m_func->read(is);
    MultiDimVector x(0), delta(0);
    x.read(is);
    delta.read(is);
    if (x.getDimension() != delta.getDimension())
        throw InvalidPStream_Exception("A minimiser whose point and step differ in dimension");
    int32_t count = int32_t(is.readDWord());
    double step = 0, precision = 0, lmin = 0, lmax = 0, factor = 0;
    is >> step >> precision;
    uint32_t numeric = is.readDWord();
    is >> lmin >> lmax >> factor;
    is.check();
    m_x.setDimension(x.getDimension());
    m_x = x;
    m_delta.setDimension(delta.getDimension());
    m_delta = delta;
    m_count = count;
    m_step = step;
    m_precision = precision;
    m_numericGradient = numeric != 0;
    m_lapproxMin = lmin;
    m_lapproxMax = lmax;
    m_stepFactor = factor;
}

// --- DeltaMinimizer ---------------------------------------------------------------------

DeltaMinimizer::DeltaMinimizer() : DeltaMinimizer(defaultFunction(), 1.0) {}

// The base is built before m_limit, so the step comes from the parameter: a limit of 2 gives a
// step of 0.5.
DeltaMinimizer::DeltaMinimizer(MultiDimFunc& f, double limit)
    : AbstractMinimizer(f, limit * 0.25, 0.001), m_limit(limit), m_undo(f.get_dimension())
{
}

DeltaMinimizer::DeltaMinimizer(const DeltaMinimizer& o)
    : AbstractMinimizer(o), m_limit(o.m_limit), m_undo(o.m_undo), m_clipped(o.m_clipped)
{
}

DeltaMinimizer& DeltaMinimizer::operator=(const DeltaMinimizer& o)
{
    if (this == &o)
        return *this;
    AbstractMinimizer::operator=(o);
    m_limit = o.m_limit;
    m_undo.setDimension(o.m_undo.getDimension());
    m_undo = o.m_undo;
    m_clipped = o.m_clipped;
    return *this;
}

DeltaMinimizer::~DeltaMinimizer() = default;

// Clearing the flag once per run is enough, because conditions_valid() ends the run after the
// first clipped move.
void DeltaMinimizer::itteration_begins()
{
    m_clipped = false;
}

// Each coordinate is clamped to the box and m_delta is rewritten to the distance really covered.
// With limit 1, a coordinate at 0.9 and a move of 0.25 end at 1 with a move of 0.1. Without that,
// step_undo() would go back too far and change_step() would predict from a move that was not made.
void DeltaMinimizer::increment()
{
    int n = m_x.getDimension();
    if (m_undo.getDimension() != n)
        m_undo.setDimension(n);
    for (int i = n - 1; i >= 0; --i)
    {
        m_undo[i] = m_x[i];
        m_x[i] += m_delta[i];
        if (m_x[i] > m_limit)
        {
            m_x[i] = m_limit;
            m_clipped = true;
        }
        else if (m_x[i] < -m_limit)
        {
            m_x[i] = -m_limit;
            m_clipped = true;
        }
        m_delta[i] = m_x[i] - m_undo[i];
    }
}

// Unlike the base version, this also shrinks the step after a fall that was badly predicted. With
// the defaults, predicted -0.5 and actual -0.2 give 1.5, above 0.5, so the step halves; between
// 0.1 and 0.5 it stays. If both are 0 the ratio is NaN and neither branch is taken.
bool DeltaMinimizer::change_step(double& oldValue, double& newValue)
{
    double predicted = (m_delta, m_gradient);
    double actual = newValue - oldValue;
    if (actual > 0.0)
    {
        m_step /= m_stepFactor;
        return false;
    }
    double r = std::fabs((actual - predicted) / actual);
    if (r > m_lapproxMax)
        m_step /= m_stepFactor;
    else if (r < m_lapproxMin)
        m_step *= m_stepFactor;
    return true;
}

bool DeltaMinimizer::conditions_valid(double oldValue, double newValue)
{
    return AbstractMinimizer::conditions_valid(oldValue, newValue) && !m_clipped;
}

// Restores the saved coordinates themselves, whereas step_undo() subtracts the move and can differ
// by rounding. Nothing happens when the saved point has another dimension.
void DeltaMinimizer::set_undo()
{
    if (m_undo.getDimension() == m_x.getDimension())
        m_x = m_undo;
}

// The stream starts with two zero words, this class's and then the base's. The saved point and the
// clipped flag are left out because a run sets both afresh.
void DeltaMinimizer::write(opstream& os)
{
    os.writeDWord(0);
    AbstractMinimizer::write(os);
    os << m_limit;
}

void DeltaMinimizer::read(ipstream& is)
{
    is.readDWord();
    AbstractMinimizer::read(is);
    double limit = 0;
    is >> limit;
    is.check();
    m_limit = limit;
}

// --- Minimizer -----------------------------------------------------------------------------

Minimizer::Minimizer(MultiDimFunc& f, double step)
    : AbstractMinimizer(f, step, 0.001), m_constraints(10, 10, false), m_rightSide(0), m_system(0),
      m_gradients(10, 10, true)
{
}

// Only the gradient vectors, made with new in generate_grad_coll(), are released; the constraints
// belong to the caller.
Minimizer::~Minimizer()
{
    empty_grad_coll();
}

// A null is dropped here, which lets the loops over the constraints call through each pointer
// without testing it.
void Minimizer::add_constraint(MultiDimFunc* c)
{
    if (c)
        m_constraints.insert(c);
}

void Minimizer::remove_constraint(int i)
{
    m_constraints.at_remove(i);
}

// This appends and does not clear, so empty_grad_coll() has to come first or index 0 would no
// longer belong to the latest set.
void Minimizer::generate_grad_coll()
{
    int n = get_dimension();
    m_gradients.insert(new MultiDimVector(n));
    for (long k = 0; k < m_constraints.getCount(); ++k)
        m_gradients.insert(new MultiDimVector(n));
}

void Minimizer::empty_grad_coll()
{
    m_gradients.free_all();
}

// The vectors are rebuilt only when there are too few of them; a surplus left by a removed
// constraint is not touched.
void Minimizer::fill_grad_coll()
{
    if (m_gradients.getCount() < m_constraints.getCount() + 1)
    {
        empty_grad_coll();
        generate_grad_coll();
    }
    MultiDimVector g = m_func->get_gradient(m_x);
    at_grad(0)->setDimension(g.getDimension());
    *at_grad(0) = g;
    for (long k = 0; k < m_constraints.getCount(); ++k)
    {
        MultiDimVector gk = m_constraints.at(k)->get_gradient(m_x);
        at_grad(int(k + 1))->setDimension(gk.getDimension());
        *at_grad(int(k + 1)) = gk;
    }
}

// Needs gradients filled at the current point. The + 1 skips entry 0, which belongs to the
// objective.
void Minimizer::generate_lmatr()
{
    int n = get_const_count();
    if (m_system.getRows() != n)
        m_system.resize(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m_system[i][j] = float((*at_grad(i + 1), *at_grad(j + 1)));
}

void Minimizer::generate_const_state()
{
    int n = get_const_count();
    if (m_rightSide.getDimension() != n)
        m_rightSide.setDimension(n);
    for (int k = 0; k < n; ++k)
        m_rightSide[k] = -m_constraints.at(k)->get_value(m_x);
}

// The gradients come first because the matrix is formed from them.
void Minimizer::prepare_data()
{
    fill_grad_coll();
    generate_lmatr();
    generate_const_state();
}

// This bounds the sum of absolute values, while the descent stops on the sum of squares. With
// precision 0.001 and factor 500 the bound is 0.5: a single constraint at 0.6 has a square of
// 0.36, which ends the descent, yet this returns false.
bool Minimizer::check_constraints() const
{
    double sum = 0.0;
    for (long k = 0; k < m_constraints.getCount(); ++k)
        sum += std::fabs(m_constraints.at(k)->get_value(m_x));
    return m_precision * m_presFactor > sum;
}

bool Minimizer::conditions_valid(double oldValue, double newValue)
{
    return m_count <= 40 && (m_presFactor > 100 || std::fabs(oldValue - newValue) >= 0.005);
}

void Minimizer::minimize()
{
    if (m_x.getDimension() != get_dimension())
        throw GLibraryException("The minimiser's point does not have its function's dimension");
    get_value();
    int n = get_const_count();
    m_system.resize(n);
    empty_grad_coll();
    generate_grad_coll();
    m_rightSide.setDimension(n);
    // Replaces whatever set_pres_factor() gave and makes the descent's target 0.5. A direct call
    // of minimize_constraints() uses the factor as it stands.
    m_presFactor = 500.0;
    minimize_constraints();
}

// Works on a copy of the point and stores it at the end, whichever way the loop finishes. Without
// constraints, or with a first constraint of another dimension, the point is left alone.
void Minimizer::minimize_constraints()
{
    ExpConstFunc penalty(&m_constraints);
    int n = penalty.get_dimension();
    if (n == 0 || n != m_x.getDimension())
        return;
    const double target = m_presFactor * 0.001;
    double step = 0.0005;
    double reach = 0.03;
    MultiDimVector y(m_x), g(n), delta(n);
    double value = penalty.get_value(y);
    // The step halves only when a walk meets no further fall: 0.0005, 0.00025, 0.000125, then
    // 0.0000625, which is below the bound. Three such walks therefore end the descent.
    for (int iteration = 1; iteration <= 100 && value > target && step > 0.0001; ++iteration)
    {
        // Central differences with h = step / 2, from the last component.
        double h = step / 2.0;
        for (int i = n - 1; i >= 0; --i)
        {
            double keep = y[i];
            y[i] = keep + h;
            double up = penalty.get_value(y);
            y[i] = keep - h;
            double down = penalty.get_value(y);
            y[i] = keep;
            g[i] = (up - down) / (2.0 * h);
        }
        double len = g.length();
        if (!(len > 0.0) || !std::isfinite(len))
            break; // a stationary point of the penalty
        for (int i = 0; i < n; ++i)
            delta[i] = -(step / len) * g[i];
        // Equal steps along delta while the penalty falls, up to the reach.
        double walked = 0.0;
        // One gradient serves for about 60 steps (0.03 / 0.0005) before a new one is taken. Step
        // and reach are halved together, which keeps that ratio.
        for (;;)
        {
            y += delta;
            walked += step;
            double next = penalty.get_value(y);
            if (next < value)
            {
                value = next;
                if (walked < reach)
                    continue;
                break;
            }
            // The step that brought no fall is taken back, so y again matches value. A NaN penalty
            // lands here too, since it does not compare as less.
            y -= delta;
            step /= 2.0;
            reach /= 2.0;
            break;
        }
    }
    m_x = y;
}
