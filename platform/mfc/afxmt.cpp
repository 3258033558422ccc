/*
 * Wraps events, mutexes and critical sections behind one Lock and Unlock interface. Events and
 * mutexes keep a kernel handle in the base class, which waits on it and closes it; the critical
 * section leaves that handle null and overrides Lock instead. CSingleLock works on any of them
 * through the base pointer and remembers whether it holds the object.
 */
#include "platform/mfc/afxmt.h"

#include "platform/mfc/afxexcept.h"

IMPLEMENT_DYNAMIC(CSyncObject, CObject)
IMPLEMENT_DYNAMIC(CEvent, CSyncObject)
IMPLEMENT_DYNAMIC(CMutex, CSyncObject)
IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)

CSyncObject::~CSyncObject()
{
    if (m_hObject)
        CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD timeout)
{
    DWORD r = WaitForSingleObject(m_hObject, timeout);
    // WAIT_ABANDONED means a mutex's former owner ended without releasing it. The caller owns it
    // now, so this counts as locked and needs an Unlock.
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

CEvent::CEvent(BOOL initiallySignalled, BOOL manualReset, LPCSTR name,
               LPSECURITY_ATTRIBUTES attributes)
{
    m_hObject = CreateEventA(attributes, manualReset, initiallySignalled, name);
    if (!m_hObject)
        AfxThrowResourceException();
}

BOOL CEvent::SetEvent()
{
    return ::SetEvent(m_hObject);
}
BOOL CEvent::ResetEvent()
{
    return ::ResetEvent(m_hObject);
}
BOOL CEvent::Unlock()
{
    return TRUE;
}

CMutex::CMutex(BOOL initiallyOwned, LPCSTR name, LPSECURITY_ATTRIBUTES attributes)
{
    m_hObject = CreateMutexA(attributes, initiallyOwned, name);
    if (!m_hObject)
        AfxThrowResourceException();
}

BOOL CMutex::Unlock()
{
    return ReleaseMutex(m_hObject);
}

CCriticalSection::CCriticalSection()
{
    InitializeCriticalSection(&m_sect);
}

CCriticalSection::~CCriticalSection()
{
    DeleteCriticalSection(&m_sect);
}

BOOL CCriticalSection::Lock(DWORD timeout)
{
    if (timeout == INFINITE)
    {
        EnterCriticalSection(&m_sect);
        return TRUE;
    }
    return TryEnterCriticalSection(&m_sect);
}

BOOL CCriticalSection::Unlock()
{
    LeaveCriticalSection(&m_sect);
    return TRUE;
}

// The object is borrowed, not owned, and must outlive this lock, whose destructor still calls it.
CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock)
    : m_pObject(object), m_bAcquired(FALSE)
{
    if (initialLock)
        Lock();
}

CSingleLock::~CSingleLock()
{
    Unlock();
}

BOOL CSingleLock::Lock(DWORD timeout)
{
    if (!m_pObject)
        return FALSE;
    // A repeated Lock takes no second hold, so a single Unlock is enough.
    if (!m_bAcquired)
        m_bAcquired = m_pObject->Lock(timeout);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
    if (m_pObject && m_bAcquired)
        m_bAcquired = !m_pObject->Unlock();
    return !m_bAcquired;
}
