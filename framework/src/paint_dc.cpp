/*
 * Gives a painting device context whose handle is just the painted window, which DrawIcon turns
 * back into that window.
 */
#include "framework/paint_dc.h"

#include "handles.h"
#include "win32/user.h"

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

CPaintDC::CPaintDC(CWnd* pWnd) : wnd_(pWnd) { m_hDC = corvane::framework::PaintHandle(pWnd); }

CPaintDC::~CPaintDC() = default;
