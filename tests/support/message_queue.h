// The heads-up display's message queue as a test reads it.
#pragma once

#include <string>
#include <vector>

#include "game/engine/text/text.h"
#include "runtime/memory/psx_memory.h"

// The texts of the queued messages, oldest first; the queue is emptied.
inline std::vector<std::string> queued_messages() {
  std::vector<std::string> texts;
  for (const Message* m = psx_ptr<const Message>(MessageList); m; m = psx_ptr<const Message>(m->next))
    texts.insert(texts.begin(), psx_ptr<const char>(m->text));
  Mess_DeleteAll();
  return texts;
}
