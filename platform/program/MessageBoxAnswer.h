// The tests' answer to message boxes: while one lives, every message box of
// the process is recorded and answered (by a fixed button, or by a function
// that sees the box) instead of waiting for a user; at its end the answer
// that was in place before it takes over again.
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

    /// Answers every box with `button`.
    explicit MessageBoxAnswer(int button = IDOK)
        : MessageBoxAnswer([button](const MessageBoxSeen&) { return button; })
    {
    }
    /// Answers each box with what `answerer` returns for it.
    explicit MessageBoxAnswer(Answerer answerer) : m_answerer(std::move(answerer))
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
        answer->m_boxes.push_back(box);
        return answer->m_answerer(box);
    }

    Answerer m_answerer;
    MessageBoxAnswer* m_before = nullptr;
    std::vector<MessageBoxSeen> m_boxes;
};
} // namespace mrvtest
