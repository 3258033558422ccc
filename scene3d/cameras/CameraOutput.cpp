// Frame file names, the output checks before a rendering, and the hand-over
// of finished pictures to the output formats.
#include "base/FileSystem.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/PictureGate.h"
#include "scene3d/module/Scene3DModule.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
/// `write()` through the picture gate; false, with `refused` set, when the
/// gate refuses it.
template <class Write> bool ThroughGate(const std::string& target, Write&& write, GString& refused)
{
    using W = std::remove_reference_t<Write>;
    // The callable travels as a plain pointer and is cast back to its own type by a lambda without
    // captures. Nothing is copied, so the pointer is good only for the duration of this call.
    return PictureGate::Pass(
        target.c_str(), [](void* w) { return (*static_cast<W*>(w))(); }, &write, refused);
}

const unsigned long kQuestionNoDefault = 776;
const unsigned long kQuestion = 768;
const unsigned long kNo = 7;

const char* LabelOf(Camera& c)
{
    const char* l = c.get_label();
    return l ? l : "";
}

// Goes through get_hline() row by row, which delivers RGB_Color whatever the source format is; the
// new picture has no room for alpha. The caller owns the result.
std::unique_ptr<PixelMap> OpaqueCopy(const PixelMap& picture)
{
    const int w = picture.get_width(), h = picture.get_height();
    auto copy = std::make_unique<PixelMap>(w, h, AbstractImage::RGB);
    for (int y = 0; y < h; ++y)
        picture.get_hline(reinterpret_cast<RGB_Color*>(copy->get_pixels_address(y)), 0, y, w);
    return copy;
}

// The last copy's pixels, kept for the next frame's copy of the same size:
// a fresh one costs the page faults of all its pixels each frame.
std::mutex gSpareLock;
std::unique_ptr<PixelMap> gSpare;

/// The picture as drawn, a row at a time (a picture with a palette through
/// its own copy).
std::shared_ptr<const PixelMap> DrawnCopy(const PixelMap& picture)
{
    const int bpp = AbstractImage::BytesPerPixel(picture.get_format());
    if (bpp <= 0 || picture.get_palette())
        return std::make_shared<const PixelMap>(picture);
    const int w = picture.get_width(), h = picture.get_height();
    std::unique_ptr<PixelMap> copy;
    {
        // The lock covers just the hand-over; allocating and copying pixels happen outside it.
        // Moving the spare out leaves gSpare empty, so two copies in use at once never share
        // pixels.
        std::lock_guard<std::mutex> hold(gSpareLock);
        if (gSpare && gSpare->get_width() == w && gSpare->get_height() == h &&
            gSpare->get_format() == picture.get_format())
            copy = std::move(gSpare);
    }
    if (!copy)
        copy = std::make_unique<PixelMap>(w, h, picture.get_format());
    // Each row's address is asked from both pictures, so they need not be laid out alike in
    // memory.
    for (int y = 0; y < h; ++y)
        std::memcpy(copy->get_pixels_address(y), picture.row_address(y), size_t(w) * bpp);
    // The deleter hands the pixels back to gSpare instead of freeing them. It runs on whichever
    // thread drops the last reference, hence the lock. At most one spare is kept: when two copies
    // come back, the second replaces and frees the first.
    return std::shared_ptr<const PixelMap>(copy.release(),
                                           [](const PixelMap* done)
                                           {
                                               std::lock_guard<std::mutex> hold(gSpareLock);
                                               gSpare.reset(const_cast<PixelMap*>(done));
                                           });
}

bool IsDigit(char c)
{
    // The cast matters for bytes above 127, which may be negative as char and are not valid
    // arguments to std::isdigit.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

/// The folder of a path exists (a bare name lies in the current folder).
bool FolderExists(const GFile& file)
{
    const GString dir = file.get_directory();
    return dir.isEmpty() || GFile(dir).is_directory();
}

// Dereferences the writer, so callers first skip formats that have none.
bool WritesParts(const CameraOutputFormat& f)
{
    return (f.get_writer()->can_do() & AbstractImageReaderWriter::CanWritePart) != 0;
}

/// Where a part's picture lies in the frame: a reduced picture (of a
/// supersampled rendering) at its place among the output pixels.
GRect PartPlace(const Camera& c, const PixelMap& part, unsigned long i, unsigned long j)
{
    // The part's own size tells which pixels it is measured in. With a plain rectangle of 400 x
    // 300, a part of that size gets the plain place; one of 800 x 600 gets the rectangle in
    // rendering pixels.
    const GRect plain = c.get_viewport_part_rect(i, j, false);
    if (part.get_width() == plain.width() && part.get_height() == plain.height())
        return plain;
    return c.get_viewport_part_rect(i, j, true);
}

GPoint FrameSize(const Camera& c, const PixelMap& part, unsigned long i, unsigned long j)
{
    // The same size test as in PartPlace(), so that a frame and the places of its parts are
    // measured in the same pixels.
    const GRect plain = c.get_viewport_part_rect(i, j, false);
    const bool reduced = part.get_width() == plain.width() && part.get_height() == plain.height();
    return c.get_viewport_resolution(!reduced);
}

void PasteInto(PixelMap& whole, const PixelMap& part, const GPoint& origin)
{
    // Clips the columns to the whole picture. A part 10 wide at x = -2 gives x0 = 0 and x1 = 8,
    // and copying starts at its column 2. Rows are clipped one at a time below.
    const int x0 = std::max(0, origin.x),
              x1 = std::min(whole.get_width(), origin.x + part.get_width());
    if (x1 <= x0)
        return;
    const int bpp = AbstractImage::BytesPerPixel(part.get_format());
    // Rows can be copied as bytes only when both formats agree and no palette is involved;
    // otherwise each pixel goes through get_pixel() and set_pixel().
    const bool rows = part.get_format() == whole.get_format() && bpp > 0 && !part.get_palette();
    for (int y = 0; y < part.get_height(); ++y)
    {
        const int ty = origin.y + y;
        if (ty < 0 || ty >= whole.get_height())
            continue;
        if (rows)
        {
            std::memcpy(whole.get_pixels_address(ty) + long(x0) * bpp,
                        part.row_address(y) + long(x0 - origin.x) * bpp, size_t(x1 - x0) * bpp);
            continue;
        }
        for (int tx = x0; tx < x1; ++tx)
            whole.set_pixel(tx, ty, part.get_pixel(tx - origin.x, y));
    }
}

GString NameForMessage(const CameraOutputFormat& f)
{
    return f.get_filename().isEmpty() ? f.display_string() : GString(f.get_filename());
}

/// Writes `picture` beside the format's target and renames it over the
/// target through the gate when complete; false with the reason otherwise,
/// and `tell` set unless the gate refused.
bool WriteWhole(const PixelMap& picture, const CameraOutputFormat& f, GString& error, bool& tell)
{
    tell = false;
    AbstractImageReaderWriter* writer = f.get_writer();
    const std::string target = f.get_filename().c_str();
    // In the target's folder, so the rename stays within one file system, and a failed write
    // leaves an earlier picture under the final name untouched.
    const std::string temporary = target + ".~part~";
    bool written = false, encoded = false;
    GString why; // the system's reason, when the file system refused
    {
        ofpstream out;
        if (out.open(temporary.c_str(), IO_Write | IO_Create))
        {
            try
            {
                // Two results are kept apart: encoded says that the writer accepted the picture,
                // written that the bytes also reached the file. The flush brings a full disk to
                // light here, and the system's reason is fetched before another call can replace
                // it.
                encoded = writer->write_image(out, picture);
                out.flush();
                written = encoded && out.good();
                if (encoded && !written)
                    why = FileSystem::LastErrorText();
            }
            catch (...)
            {
                written = false;
            }
            // Closed before the rename, which Windows refuses for a file that is still open in the
            // usual way.
            out.close();
        }
        else
            why = FileSystem::LastErrorText();
    }
    GString refused;
    // The gate is asked only for a completely written file. Afterwards a non-empty refused means
    // that the gate said no, and a non-empty why that the rename failed.
    if (written && !ThroughGate(
                       target,
                       [&]
                       {
                           if (FileSystem::Rename(temporary.c_str(), target.c_str()))
                               return true;
                           why = FileSystem::LastErrorText();
                           return false;
                       },
                       refused))
        written = false;
    if (written)
        return true;
    // Reached by every failure, so no partial file stays behind.
    FileSystem::Remove(temporary.c_str());
    if (!refused.isEmpty())
    {
        // The job runner says why; nobody is asked.
        error = refused;
        return false;
    }
    // The text with a reason is used when the file system failed, the other when the writer itself
    // turned the picture down. If the flush throws, encoded is already true but why is empty, and
    // the reason shows as "?".
    error = encoded || !why.isEmpty()
                ? GString::Format(GString(g_h3DModule, 12051u).c_str(), target.c_str(),
                                  why.isEmpty() ? "?" : why.c_str())
                : GString::Format(GString(g_h3DModule, 12044u).c_str(), target.c_str());
    tell = true;
    return false;
}
} // namespace

// Puts the frame number before the extension, or after it as an extension of its own: shot.png at
// frame 12 becomes shot0012.png or shot.png.0012. NoFrame returns the path unchanged.
GFile Camera::MakeFramePath(GFile path, long frame, bool frame_as_extension)
{
    if (frame == NoFrame)
        return path;
    const GString ext = path.get_extension();
    std::string name = path.get_name().c_str();
    name.resize(name.size() - ext.length());
    // Drops an earlier frame number, so shot0007.png at frame 12 becomes shot0012.png and not
    // shot00070012.png. A leading minus counts because frame -7 is printed as -007. A name of four
    // characters or fewer is kept whole: 0007.png becomes 00070012.png.
    if (name.size() > 4)
    {
        const char* last = name.c_str() + name.size() - 4;
        if ((IsDigit(last[0]) || last[0] == '-') && IsDigit(last[1]) && IsDigit(last[2]) &&
            IsDigit(last[3]))
            name.resize(name.size() - 4);
    }
    // The DOS form keeps four characters of the name, so landscape at frame 12 becomes land0012,
    // eight in all.
    if (!frame_as_extension)
        name = (UseDOSFileFormat ? GString::Format("%.4s%04ld", name.c_str(), frame)
                                 : GString::Format("%s%04ld", name.c_str(), frame))
                   .c_str();
    GString result = path.get_directory() + GString(name.c_str()) + ext;
    if (frame_as_extension)
        result = GString::Format("%s.%04ld", result.c_str(), frame);
    return GFile(result);
}

GFile Camera::MakeOutputPath(Camera& camera, const CameraOutputFormat& format, long frame,
                             bool frame_as_extension)
{
    // An empty result means that there is nothing to write, and callers skip it. It comes from a
    // missing writer, or from a missing file name when a frame is given; without a frame the name
    // falls back to "camera".
    if (!format.get_writer())
        return GFile();
    GFile path = format.get_filename();
    if (path.isEmpty() && frame == NoFrame)
        path = "camera";
    else if (!path.isEmpty())
        path = camera.MakeFramePath(path, frame, frame_as_extension);
    // Tested after numbering. With the number as extension, shot has become shot.0012, which
    // already has an extension and gets no other; with the number in the name, shot0012 still
    // receives the format's default.
    if (!path.isEmpty() && path.get_extension().isEmpty())
        path.add_extension(format.default_extension().c_str());
    return path;
}

void Camera::set_output_formats(const CameraOutputFormatList& list)
{
    m_output_formats = list;
}

void Camera::get_output_formats(CameraOutputFormatList& list) const
{
    list = m_output_formats;
}

void Camera::collect_output_formats_for_frame(CameraOutputFormatList& list, long frame)
{
    get_output_formats(list);
    // Runs from the end because removing entry i moves the later ones down. What remains has a
    // writer, a numbered path and, unless overwriting is on, no file of that name yet.
    for (long i = list.getCount() - 1; i >= 0; --i)
    {
        CameraOutputFormat* item = list.item(i);
        const GFile path = MakeOutputPath(*this, *item, frame, m_use_framenumber_as_extension);
        if (path.isEmpty() || (!m_output_overwrite && path.exists()))
            list.at_free(i);
        else
            item->set_filename(path, false);
    }
}

// Called once per frame, or once per part of a frame in tiles. Part (0, 0) must then come first,
// as it creates the file and the assembled frame, and the highest part last, as it triggers the
// whole-picture writers: with 2 x 2 parts, (0, 0) starts and (1, 1) finishes. A format that fails
// makes the result false but does not stop the others.
bool Camera::save_bitmaps(const PixelMap& given, const CameraOutputFormatList& list,
                          unsigned long part_x, unsigned long part_y)
{
    // Without the alpha channel the writers get the colours alone: what the
    // rendering left uncovered is opaque background.
    const bool opaqueOnly =
        !m_alpha_channel && AbstractImage::Layout(given.get_format()) == AbstractImage::RGBAlpha;
    const bool several = m_film_mode && m_parts_x * m_parts_y > 1;
    // A whole frame's files may be written later, from a copy of the
    // picture as drawn; a frame in tiles goes in at once.
    const bool deferred = !several && PictureGate::Deferring();
    std::unique_ptr<PixelMap> opaque;
    if (opaqueOnly && !deferred)
        opaque = OpaqueCopy(given);
    const PixelMap& picture = opaque ? *opaque : given;
    if (several)
    {
        const GPoint R = FrameSize(*this, picture, part_x, part_y);
        if (part_x == 0 && part_y == 0)
        {
            // The camera owns the assembled frame. It outlives the last part and is replaced when
            // the next frame begins.
            delete m_assembled;
            m_assembled = new PixelMap(R.x, R.y, picture.get_format());
        }
        if (m_assembled)
            PasteInto(*m_assembled, picture, PartPlace(*this, picture, part_x, part_y).origin());
    }
    bool ok = true;
    std::shared_ptr<const PixelMap> drawn;
    for (long i = 0; i < list.getCount(); ++i)
    {
        const CameraOutputFormat& f = *list.item(i);
        AbstractImageReaderWriter* writer = f.get_writer();
        if (!writer || f.get_filename().isEmpty())
            continue;
        const std::string target = f.get_filename().c_str();
        if (several && WritesParts(f))
        {
            // Parts go into one file through writers that write by parts.
            const GRect r = PartPlace(*this, picture, part_x, part_y);
            GString refused;
            const bool written = ThroughGate(
                target,
                [&]
                {
                    bool done = true;
                    // Only the first part creates the file and writes its header, sized for the
                    // whole frame. Later parts open the existing file for reading and writing,
                    // since creating it again would lose the parts already in it.
                    if (part_x == 0 && part_y == 0)
                    {
                        const GPoint R = FrameSize(*this, picture, part_x, part_y);
                        ofpstream out;
                        done = false;
                        if (out.open(target.c_str(), IO_Write | IO_Create))
                        {
                            FileImageInfo* info =
                                writer->create_image_info(R.x, R.y, picture.get_format(), nullptr);
                            done = info && writer->write_info(out, *info);
                            delete info;
                            out.close();
                        }
                    }
                    // The creating stream is closed by now, so the file can be opened a second
                    // time to paste this part at its origin.
                    if (!done)
                        return false;
                    fpstream io;
                    done = io.open(target.c_str(), IO_Read | IO_Write) &&
                           AbstractImageReaderWriter::WritePart(io, picture, r.origin());
                    io.close();
                    return done;
                },
                refused);
            if (!refused.isEmpty())
            {
                // The job runner says why; nobody is asked.
                m_output_error = refused;
                ok = false;
            }
            else if (!written)
            {
                GMessageBox(MsgBox::ErrorFlags, g_h3DModule, 12045u, long(part_x), long(part_y),
                            target.c_str());
                ok = false;
            }
            continue;
        }
        const PixelMap* whole = &picture;
        if (several)
        {
            // Whole-picture writers get the frame once its last part is in.
            if (!m_assembled)
                continue;
            if (part_x + 1 != m_parts_x || part_y + 1 != m_parts_y)
                continue;
            whole = m_assembled;
        }
        if (deferred)
        {
            // The job converts and writes the file while the next frame
            // renders.
            if (!drawn)
                drawn = DrawnCopy(given);
            // The job may run after the caller's list is gone, so it gets its own copy of the
            // format, captured by value with the picture.
            auto format = std::make_shared<const CameraOutputFormat>(f);
            PictureGate::Writing writing = [drawn, format, opaqueOnly](GString& why, bool& tell)
            {
                if (!opaqueOnly)
                    return WriteWhole(*drawn, *format, why, tell);
                return WriteWhole(*OpaqueCopy(*drawn), *format, why, tell);
            };
            if (PictureGate::Defer(writing))
                continue;
            // Written at once after all.
            if (opaqueOnly && !opaque)
                opaque = OpaqueCopy(given);
            // The opaque copy was skipped above because the job would have made it, and `picture`
            // still refers to the given one; the picture to write has to be chosen anew.
            whole = opaque ? opaque.get() : &given;
        }
        GString why;
        bool tell = false;
        if (!WriteWhole(*whole, f, why, tell))
        {
            // The text goes in as an argument to "%s" because it contains a file name, in which a
            // percent sign would be read as a format.
            if (tell)
                GMessageBox(MsgBox::ErrorFlags, "%s", why.c_str());
            m_output_error = why;
            ok = false;
        }
    }
    // Cleared only when every format succeeded; otherwise the reason stays for whoever asks after
    // the call.
    if (ok)
        m_output_error.clear();
    return ok;
}

bool Camera::CheckFilePaths()
{
    if (!get_state(0x1000))
        return true;
    // Listeners run before the formats are read, so changes they make to the outputs are included
    // in the check.
    EvokeCallback(outputs_checking, this);
    const bool several = m_parts_x * m_parts_y > 1;
    bool failed = false;
    bool usable = false;
    for (long i = 0; i < m_output_formats.getCount() && !failed; ++i)
    {
        const CameraOutputFormat& f = *m_output_formats.item(i);
        if (!f.get_writer())
            continue;
        // A format that cannot write by parts is put to the user, and No ends the check. Any other
        // answer goes on without marking the format usable, so if no other format qualifies, the
        // question after the loop follows.
        if (several && !WritesParts(f))
        {
            if (GMessageBox(kQuestionNoDefault, g_h3DModule, 12048u, LabelOf(*this),
                            NameForMessage(f).c_str()) == kNo)
                failed = true;
        }
        else if (!f.get_filename().isEmpty())
        {
            // One usable format is enough, but a missing folder or file name in another still
            // fails the check. The loop stops at the first failure, so the user sees one error at
            // a time.
            if (FolderExists(f.get_filename()))
                usable = true;
            else
            {
                GMessageBox(MsgBox::ErrorFlags, g_h3DModule, 12042u, LabelOf(*this),
                            f.display_string().c_str(), f.get_filename().c_str());
                failed = true;
            }
        }
        else
        {
            GMessageBox(MsgBox::ErrorFlags, g_h3DModule, 12047u, LabelOf(*this),
                        f.display_string().c_str());
            failed = true;
        }
    }
    // The formats stay: an unusable one has been reported, the others are kept.
    if (!failed && !usable)
        failed = GMessageBox(kQuestionNoDefault, g_h3DModule, 12041u, LabelOf(*this)) == kNo;
    // A single input picture can be checked once, here. The pictures of a series depend on the
    // frame and are looked up in CheckFileNames().
    if (!failed && m_input_type == StaticInputBitmap && !m_input_path.isEmpty() &&
        !m_input_path.exists())
    {
        GMessageBox(MsgBox::ErrorFlags, g_h3DModule, 12043u, LabelOf(*this), m_input_path.c_str());
        failed = true;
    }
    if (failed)
        EvokeCallback(output_check_failed, this);
    return !failed;
}

bool Camera::CheckAllFilePaths()
{
    GCollection cameras(10, 10, false);
    GetCameraList(cameras);
    bool any = false;
    for (long i = 0; i < cameras.getCount(); ++i)
    {
        Camera* c = static_cast<Camera*>(cameras.at(i));
        if (!c->get_state(0x1000))
            continue;
        any = true;
        if (!c->CheckFilePaths())
            return false;
    }
    // No camera takes part in the rendering, so the callback gets null instead of a camera. A
    // camera that fails has already evoked it from its own CheckFilePaths().
    if (!any)
    {
        GMessageBox(MsgBox::ErrorFlags, g_h3DModule, 12040u);
        EvokeCallback(output_check_failed, nullptr);
        return false;
    }
    return true;
}

// The silent counterpart of CheckAllFilePaths(): a camera counts as soon as one format has both a
// writer and a file name. No folder is looked up and no message appears.
bool Camera::AnyCameraToRender()
{
    GCollection cameras(10, 10, false);
    GetCameraList(cameras);
    for (long i = 0; i < cameras.getCount(); ++i)
    {
        const Camera* c = static_cast<Camera*>(cameras.at(i));
        if (!c->get_state(0x1000))
            continue;
        for (long k = 0; k < c->m_output_formats.getCount(); ++k)
            if (const CameraOutputFormat* f = c->m_output_formats.item(k);
                f->get_writer() && !f->get_filename().isEmpty())
                return true;
    }
    return false;
}

// `ask` goes in and out. Once the user agrees to a question it is cleared, and a caller that
// passes the same variable on is not asked again for later cameras or frames; the checks before
// the test of `ask` still run each time.
bool Camera::CheckFileNames(long frame, bool& ask)
{
    if (!CheckFilePaths())
        return false;
    if (frame == NoFrame || !get_state(0x1000))
        return true;
    // Stands before the test of `ask`, so a missing picture of the series stops the frame even
    // after the user has agreed to go on.
    if (m_input_type == SeriesInputBitmap)
    {
        const GFile picture = MakeFramePath(m_input_path, frame, m_use_framenumber_as_extension);
        if (!picture.exists())
        {
            GMessageBox(MsgBox::ErrorFlags, g_h3DModule, 12043u, LabelOf(*this), picture.c_str());
            return false;
        }
    }
    if (!ask)
        return true;
    const bool several = m_parts_x * m_parts_y > 1;
    bool writes = false;
    GFile existing;
    for (long i = 0; i < m_output_formats.getCount(); ++i)
    {
        const CameraOutputFormat& f = *m_output_formats.item(i);
        if (!f.get_writer())
            continue;
        if (several && !WritesParts(f))
        {
            GMessageBox(MsgBox::ErrorFlags, g_h3DModule, 12046u, LabelOf(*this),
                        f.display_string().c_str());
            return false;
        }
        // Built with the same arguments as in collect_output_formats_for_frame(), so the name
        // checked here is the name that will be written.
        const GFile path = MakeOutputPath(*this, f, frame, m_use_framenumber_as_extension);
        if (!m_output_overwrite && !path.isEmpty() && path.exists())
        {
            existing = path;
            break;
        }
        if (!path.isEmpty())
            writes = true;
    }
    // One question stands for all files of the frame, as the loop ended at the first existing one.
    // Agreeing does not allow overwriting: while m_output_overwrite is off,
    // collect_output_formats_for_frame() still drops a format whose file exists.
    if (!existing.isEmpty())
    {
        if (GMessageBox(kQuestion, g_h3DModule, 12050u, LabelOf(*this), existing.c_str()) == kNo)
            return false;
        ask = false;
        return true;
    }
    if (writes)
        return true;
    // No format gave a path, so this camera would render the frame without saving anything; the
    // user decides whether that is wanted.
    if (GMessageBox(kQuestion, g_h3DModule, 12049u, LabelOf(*this)) == kNo)
        return false;
    ask = false;
    return true;
}

bool Camera::CheckAllFileNames(long frame, bool& ask)
{
    GCollection cameras(10, 10, false);
    GetCameraList(cameras);
    // Every camera gets the same `ask`, so one agreement covers those after it, and the first
    // camera that fails ends the check.
    for (long i = 0; i < cameras.getCount(); ++i)
        if (!static_cast<Camera*>(cameras.at(i))->CheckFileNames(frame, ask))
            return false;
    return true;
}
