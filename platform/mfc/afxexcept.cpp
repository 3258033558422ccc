/*
 * Turns the framework's exceptions into message text and throws them. Each throw helper raises a
 * pointer, to a new heap object or, for memory exhaustion, to one shared static object. The
 * catcher gets text through GetErrorMessage or ReportError and finishes with Delete. Classes with
 * one fixed message load it by id, while file and archive exceptions add their cause to a base
 * string id and insert the file name. Both routes end in CopyMessage, whose result tells
 * ReportError whether there is text to show.
 */
#include "platform/mfc/afxexcept.h"

#include "platform/mfc/afxids.h"
#include "platform/mfc/afxmodule.h"

#include <cerrno>
#include <cstring>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace
{
// maxError counts the terminator, so "Hello" with maxError 3 is stored as "He" and a null. A cut
// message still returns TRUE; FALSE means a missing buffer or an empty text.
BOOL CopyMessage(const CString& text, LPSTR error, UINT maxError)
{
    if (!error || maxError == 0)
        return FALSE;
    UINT n = UINT(text.GetLength());
    if (n >= maxError)
        n = maxError - 1;
    memcpy(error, LPCSTR(text), n);
    error[n] = 0;
    return !text.IsEmpty();
}

BOOL StringMessage(UINT id, LPSTR error, UINT maxError, UINT* helpContext)
{
    if (helpContext)
        *helpContext = 0;
    CString text;
    text.LoadString(id);
    return CopyMessage(text, error, maxError);
}
} // namespace

void CException::Delete()
{
    // The object may be gone after this call, so the catcher must not touch it again. An exception
    // made with autoDelete FALSE survives and can be thrown again.
    if (m_bAutoDelete)
        delete this;
}

BOOL CException::GetErrorMessage(LPSTR error, UINT maxError, UINT* helpContext)
{
    if (helpContext)
        *helpContext = 0;
    // Leaves a valid empty string, so a caller that ignores the FALSE result does not read an
    // uninitialized buffer.
    if (error && maxError)
        error[0] = 0;
    return FALSE;
}

int CException::ReportError(UINT type, UINT messageId)
{
    char text[512];
    UINT help = 0;
    // Virtual call: a derived class supplies the text, cut to 511 characters here. On FALSE the
    // box shows messageId instead, or the unknown-exception string when that is 0.
    if (GetErrorMessage(text, sizeof text, &help))
        return AfxMessageBox(text, type, help);
    return AfxMessageBox(messageId ? messageId : UINT(AFX_IDS_UNKNOWN_EXCEPTION), type);
}

BOOL CMemoryException::GetErrorMessage(LPSTR error, UINT maxError, UINT* helpContext)
{
    return StringMessage(AFX_IDS_MEMORY_EXCEPTION, error, maxError, helpContext);
}

BOOL CNotSupportedException::GetErrorMessage(LPSTR error, UINT maxError, UINT* helpContext)
{
    return StringMessage(AFX_IDS_NOT_SUPPORTED_EXCEPTION, error, maxError, helpContext);
}

BOOL CInvalidArgException::GetErrorMessage(LPSTR error, UINT maxError, UINT* helpContext)
{
    return StringMessage(AFX_IDS_INVALID_ARG_EXCEPTION, error, maxError, helpContext);
}

BOOL CResourceException::GetErrorMessage(LPSTR error, UINT maxError, UINT* helpContext)
{
    return StringMessage(AFX_IDS_RESOURCE_EXCEPTION, error, maxError, helpContext);
}

BOOL CUserException::GetErrorMessage(LPSTR error, UINT maxError, UINT* helpContext)
{
    return StringMessage(AFX_IDS_USER_EXCEPTION, error, maxError, helpContext);
}

BOOL CFileException::GetErrorMessage(LPSTR error, UINT maxError, UINT* helpContext)
{
    if (helpContext)
        *helpContext = AFX_IDP_FILE_NONE + UINT(m_cause);
    // The string ids run in step with the enum, so a cause outside none to endOfFile is replaced
    // by generic: 99 selects AFX_IDP_FILE_NONE + 1.
    int cause = m_cause >= none && m_cause <= endOfFile ? m_cause : int(generic);
    CString text;
    AfxFormatString1(text, AFX_IDP_FILE_NONE + UINT(cause),
                     m_strFileName.IsEmpty() ? "the file" : LPCSTR(m_strFileName));
    return CopyMessage(text, error, maxError);
}

// Several errno values share one cause, such as ENOSPC, EDQUOT and EFBIG for diskFull; unlisted
// ones become generic.
int CFileException::OsErrorToException(LONG osError)
{
    switch (osError)
    {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EBADF:
    case EINVAL:
        return invalidFile;
    case EBUSY:
    case ETXTBSY:
        return sharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    case EIO:
        return hardIO;
    case ESPIPE:
    case EOVERFLOW:
        return badSeek;
    default:
        return generic;
    }
}

// Returns normally when osError is 0, so it can directly follow a call that yields an error code.
// The exception keeps the original errno beside the mapped cause.
void CFileException::ThrowOsError(LONG osError, LPCSTR fileName)
{
    if (osError != 0)
        AfxThrowFileException(OsErrorToException(osError), osError, fileName);
}

BOOL CArchiveException::GetErrorMessage(LPSTR error, UINT maxError, UINT* helpContext)
{
    if (helpContext)
        *helpContext = AFX_IDP_ARCH_NONE + UINT(m_cause);
    // The last archive cause is badSchema (7), so 8 or a negative value falls back to generic.
    int cause = m_cause >= none && m_cause <= badSchema ? m_cause : int(generic);
    CString text;
    AfxFormatString1(text, AFX_IDP_ARCH_NONE + UINT(cause),
                     m_strFileName.IsEmpty() ? "the file" : LPCSTR(m_strFileName));
    return CopyMessage(text, error, maxError);
}

void AfxThrowMemoryException()
{
    // Shared, so that running out of memory does not need memory.
    static CMemoryException shared(FALSE);
    // The object must be static because its address outlives this call while the stack unwinds.
    throw &shared;
}

void AfxThrowNotSupportedException()
{
    throw new CNotSupportedException;
}
void AfxThrowInvalidArgException()
{
    throw new CInvalidArgException;
}
void AfxThrowResourceException()
{
    throw new CResourceException;
}
void AfxThrowUserException()
{
    throw new CUserException;
}

void AfxThrowFileException(int cause, LONG osError, LPCSTR fileName)
{
    throw new CFileException(cause, osError, fileName);
}

void AfxThrowArchiveException(int cause, LPCSTR fileName)
{
    throw new CArchiveException(cause, fileName);
}
