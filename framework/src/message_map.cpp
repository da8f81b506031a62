/*
 * Dispatches commands through message maps. Each class's static map lists entries ending in an
 * AfxSig_end sentinel and points to its base class's map, and FindMessageEntry walks that chain
 * from the object's own map upwards. CCmdTarget's map has no base, which ends the walk.
 */
#include "framework/message_map.h"

#include "framework/wnd.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const {
  // The most derived class is searched first, so its entry wins over a base class entry for the
  // same command.
  for (const AFX_MSGMAP* map = GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nMessage == message && e->nCode == code && e->nID == id) return e;
    }
  }
  return nullptr;
}

LRESULT CCmdTarget::CallHandler(const AFX_MSGMAP_ENTRY& entry) {
  switch (entry.nSig) {
    case AfxSig_vv:
      (this->*entry.pfn)();
      return 0;
    case AfxSig_hv: {
      // A CWnd member returning HCURSOR; only windows have them.
      auto* wnd = dynamic_cast<CWnd*>(this);
      // Objects that are not windows, and entries without a cursor handler, yield 0.
      return wnd && entry.pfnHcursor ? reinterpret_cast<LRESULT>((wnd->*entry.pfnHcursor)()) : 0;
    }
    default:
      return 0;
  }
}

BOOL CCmdTarget::OnCmdMsg(UINT id) {
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, BN_CLICKED, id);
  if (!entry) return FALSE;
  CallHandler(*entry);
  // TRUE reports that a handler was found and run, whatever it returned.
  return TRUE;
}
