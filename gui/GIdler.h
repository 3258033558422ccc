// Idle objects, called when the application's message queue runs empty, and
// accelerator tables that see every message before the framework does.
#pragma once

#include "platform/windef.h"

class GIdler
{
public:
    explicit GIdler(bool registerNow = true);
    /// Copies register nothing.
    GIdler(const GIdler&);
    GIdler& operator=(const GIdler&) { return *this; }
    virtual ~GIdler();

    virtual void idle() = 0;

    /// Registers (true) or unregisters (false) this object; from any thread,
    /// and from inside idle().
    void allow_idle(bool on);
    bool allow_idle() const;

    /// Calls idle() of every registered object, from the last to the first,
    /// under the registry's lock.
    static void CallAllIdleFunctions();
    /// Number of registered objects.
    static long Count();
};

class GAccelerators
{
public:
    GAccelerators();
    ~GAccelerators();
    GAccelerators(const GAccelerators&) = delete;
    GAccelerators& operator=(const GAccelerators&) = delete;

    /// The window whose messages this table translates.
    void assign_to(HWND window) { m_window = window; }
    HWND window() const { return m_window; }
    HACCEL table() const { return m_table; }

    /// From the first module of the framework's resource search that has it.
    bool load(unsigned id);
    bool load(const char* name);
    bool load(HINSTANCE module, unsigned id);
    bool load(HINSTANCE module, const char* name);

    /// Non-zero when the message went to exactly the assigned (live) window
    /// and the table translated it.
    int translate(MSG* msg);
    /// Asks every live table, the last made first.
    static bool Translate(MSG* msg);

private:
    HACCEL m_table = nullptr;
    HWND m_window = nullptr;
};
