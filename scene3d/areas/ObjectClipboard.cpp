#include "scene3d/areas/ObjectClipboard.h"

#include "base/GException.h"
#include "base/GObject.h"
#include "base/pstream.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <memory>
#include <vector>

namespace
{
struct Board
{
    std::unique_ptr<mpstream> stream;
    int count = 0;
    // Objects of the group not yet handed out in this cycle of pastes.
    int current = 0;
    bool group = false;
    // Where each object's record starts.
    std::vector<long> starts;
};

Board& TheBoard()
{
    // Kept to the end of the process: its stream's object tables go with
    // the thread's state, which may end first.
    static Board* board = new Board;
    return *board;
}
} // namespace

void Clipboard::init()
{
    Board& b = TheBoard();
    b.stream = std::make_unique<mpstream>();
    b.count = 0;
    b.current = 0;
    b.starts.clear();
}

void Clipboard::setGroup()
{
    TheBoard().group = true;
    init();
}

void Clipboard::put(GStreamable* object)
{
    Board& b = TheBoard();
    if (b.group)
        ++b.current;
    else
        init();
    ++b.count;
    // Each object is a record of its own: it never refers back to one put
    // before, so that every paste is a whole copy.
    static_cast<opstream&>(*b.stream).resetObjects();
    b.stream->seekp(0, IO_SeekEnd);
    b.starts.push_back(b.stream->tellp());
    b.stream->writeStreamablePointer(object, false);
}

GStreamable* Clipboard::get()
{
    Board& b = TheBoard();
    if (!b.stream || ViewPortSettings::RenderingRunning())
        return nullptr;
    b.group = false;
    if (b.current == 0)
        b.current = b.count;
    if (b.current == 0)
        return nullptr;
    const long start = b.starts[size_t(b.count - b.current)];
    --b.current;
    ipstream& in = *b.stream;
    in.resetObjects();
    in.seekg(start);
    GStreamable* object = nullptr;
    try
    {
        object = in.readPointer();
    }
    catch (const InvalidPStream_Exception&)
    {
        // A class whose library is gone: nothing to paste.
        in.clear();
        object = nullptr;
    }
    return object;
}

bool Clipboard::isEmpty()
{
    return !TheBoard().stream;
}

int Clipboard::getCount()
{
    return TheBoard().count;
}
