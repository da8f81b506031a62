// What a link's connection process last published about the entry's
// attempt: the link's facts, its error and the sentence that says why it
// failed.
#pragma once
#include <string>

#include "attempt/attempt_record.h"

namespace corvane::platform::attempt {

struct Published {
  LinkFacts facts;
  DWORD error = 0;
  std::string problem;
};

// Empty when the entry has no record.
Published ReadPublished(const std::string& entry);

// The current record, with the dial's sentence read again from the link's
// record where it was still missing: the link may publish its error a
// moment before the sentence that explains it.
Attempt CurrentWithLinkWords();

}  // namespace corvane::platform::attempt
