/*
 * Implements CString over a std::string whose size may exceed the text: GetBuffer can pad it with
 * NULs, and every reader stops at the first NUL, as C strings do. Text is loaded from the current
 * resource module.
 */
#include "framework/cstring.h"

#include <algorithm>
#include <cstring>

#include "framework/resources.h"

BOOL CString::LoadString(UINT id) {
  const corvane::res::ResourceModule* module = corvane::res::CurrentModule();
  const std::string* text = module ? module->FindString(id) : nullptr;
  // A missing string or module leaves the text empty and returns FALSE.
  text_ = text ? *text : "";
  return text ? TRUE : FALSE;
}

// Counts up to the first NUL rather than the buffer size: after GetBuffer(5) on "ab" the size is 5
// but the length is 2.
std::size_t CString::Length() const { return std::strlen(text_.c_str()); }

int CString::Find(LPCTSTR sub) const {
  std::string_view view(text_.c_str(), Length());
  std::size_t at = view.find(sub ? sub : "");
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int CString::Find(char ch) const {
  std::string_view view(text_.c_str(), Length());
  std::size_t at = view.find(ch);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

LPTSTR CString::GetBuffer(int minBufferLength) {
  std::size_t wanted = minBufferLength > 0 ? static_cast<std::size_t>(minBufferLength) : 0;
  // The buffer only grows; it is never shrunk to the requested length.
  if (text_.size() < wanted) text_.resize(wanted, '\0');
  return text_.data();
}

void CString::ReleaseBuffer(int newLength) {
  // A negative length trims at the first NUL the caller wrote; otherwise the size is set as given.
  text_.resize(newLength < 0 ? Length() : static_cast<std::size_t>(newLength));
}

CString CString::Left(int count) const {
  std::size_t n = count < 0 ? 0 : static_cast<std::size_t>(count);
  // Negative counts give an empty string; counts beyond the length give the whole text.
  return CString(std::string(text_.c_str(), std::min(n, Length())).c_str());
}

CString CString::Mid(int first) const {
  std::size_t from = first < 0 ? 0 : static_cast<std::size_t>(first);
  std::size_t length = Length();
  // A start at or past the end gives an empty string.
  return CString(from >= length ? "" : text_.c_str() + from);
}

CString& CString::operator+=(LPCTSTR text) {
  // Drops any padding past the first NUL first, so appended text follows the visible text.
  text_.resize(Length());
  text_ += text ? text : "";
  return *this;
}

// A null argument compares as an empty string.
int CString::Compare(LPCTSTR text) const { return std::strcmp(text_.c_str(), text ? text : ""); }
