// Heap texts that travel with a raised error: a copy of a text, grown by appending. Both
// programs' error raisers build their messages with these.
#pragma once

#include <memory>

// A zero-filled text two bytes longer than its characters.
using MessageText = std::unique_ptr<char[]>;

// A new copy of text; a null text gives an empty one.
MessageText Copy_Message(const char* text);
// text with addition appended (the result may have moved); a null text gives
// Copy_Message(addition), a null addition returns text unchanged.
MessageText Append_Message(MessageText text, const char* addition);
