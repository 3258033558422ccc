// The answer to message boxes of tests, fuzz targets and the tools that run
// without a person: while one lives, every message box of the process is
// answered (by a fixed button, or by a function that sees the box) instead
// of waiting for a user, and recorded unless asked not to be; at its end
// the answer that was in place before it takes over again.
#pragma once

#include "platform/kernel.h"
#include "platform/windows_ui.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace mrvtest
{
/// A message box that was answered.
struct MessageBoxSeen
{
    std::string text, caption;
    UINT type = 0;
    DWORD thread = 0;
};

class MessageBoxAnswer
{
public:
    using Answerer = std::function<int(const MessageBoxSeen&)>;
    /// Whether the boxes answered are kept for boxes() and texts(): a
    /// long run (a fuzz target's) answers and forgets.
    enum class Kept
    {
        Boxes,
        Nothing
    };

    /// Answers every box with `button`.
    explicit MessageBoxAnswer(int button = IDOK, Kept kept = Kept::Boxes)
        : MessageBoxAnswer([button](const MessageBoxSeen&) { return button; }, kept)
    {
    }
    /// Answers each box with what `answerer` returns for it.
    explicit MessageBoxAnswer(Answerer answerer, Kept kept = Kept::Boxes)
        : m_answerer(std::move(answerer)), m_kept(kept)
    {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        m_before = Current();
        Current() = this;
        MrvSetMessageBoxHook(&Hook);
    }
    ~MessageBoxAnswer()
    {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        Current() = m_before;
        MrvSetMessageBoxHook(m_before ? &Hook : nullptr);
    }
    MessageBoxAnswer(const MessageBoxAnswer&) = delete;
    MessageBoxAnswer& operator=(const MessageBoxAnswer&) = delete;

    /// The boxes answered so far, in order.
    std::vector<MessageBoxSeen> boxes() const
    {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        return m_boxes;
    }
    /// Their texts.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const MessageBoxSeen& box : boxes())
            out.push_back(box.text);
        return out;
    }
    size_t count() const
    {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        return m_boxes.size();
    }
    /// An answerer that says yes to one question and no to the next.
    static Answerer YesAndNoInTurn()
    {
        return [asked = 0u](const MessageBoxSeen&) mutable { return ++asked % 2 ? IDYES : IDNO; };
    }

    /// Forgets the boxes answered so far.
    void clear()
    {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        m_boxes.clear();
    }

private:
    static std::recursive_mutex& Lock()
    {
        static std::recursive_mutex lock;
        return lock;
    }
    static MessageBoxAnswer*& Current()
    {
        static MessageBoxAnswer* current = nullptr;
        return current;
    }
    static int Hook(LPCSTR text, LPCSTR caption, UINT type)
    {
        MessageBoxSeen box{text ? text : "", caption ? caption : "", type, GetCurrentThreadId()};
        std::lock_guard<std::recursive_mutex> lock(Lock());
        MessageBoxAnswer* answer = Current();
        if (!answer)
            return IDOK;
        if (answer->m_kept == Kept::Boxes)
            answer->m_boxes.push_back(box);
        return answer->m_answerer(box);
    }

    Answerer m_answerer;
    Kept m_kept;
    MessageBoxAnswer* m_before = nullptr;
    std::vector<MessageBoxSeen> m_boxes;
};
} // namespace mrvtest
