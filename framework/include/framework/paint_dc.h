// The device context of one WM_PAINT.
#pragma once
#include "win32/user.h"

class CWnd;

class CDC {
 public:
  HDC m_hDC = nullptr;
  HDC GetSafeHdc() const { return m_hDC; }
  BOOL DrawIcon(int x, int y, HICON hIcon);
};

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC();
  // Copies are deleted, since two objects for one WM_PAINT would each run the destructor on the
  // same window.
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;

 private:
  CWnd* wnd_;
};
