/*
 * Looks up dialogs, strings, icons and bitmaps by id in a resource module and keeps track of the
 * module in force. ScopedModule makes a module current for its lifetime and then restores the
 * previous one, so scopes must end in reverse order of creation.
 */
#include "framework/resources.h"

namespace corvane::res {
namespace {
const ResourceModule* currentModule = nullptr;

template <class Item>
const Item* FindById(const std::vector<Item>& items, int id) {
  for (const Item& item : items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}
}  // namespace

const ControlTemplate* DialogTemplate::FindControl(int controlId) const {
  if (controlId == IDC_STATIC) return nullptr;  // many controls share it
  return FindById(controls, controlId);
}

const DialogTemplate* ResourceModule::FindDialog(int templateId) const {
  return FindById(dialogs, templateId);
}

const std::string* ResourceModule::FindString(UINT stringId) const {
  for (const StringEntry& entry : strings) {
    if (entry.id == stringId) return &entry.text;
  }
  return nullptr;
}

const Picture* ResourceModule::FindIcon(int iconId) const { return FindById(icons, iconId); }

const Picture* ResourceModule::FindBitmap(int bitmapId) const { return FindById(bitmaps, bitmapId); }

const ResourceModule* CurrentModule() { return currentModule; }

ScopedModule::ScopedModule(const ResourceModule& module) : saved_(currentModule) {
  currentModule = &module;
}

ScopedModule::~ScopedModule() { currentModule = saved_; }

}  // namespace corvane::res
