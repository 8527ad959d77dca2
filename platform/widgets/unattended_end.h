#pragma once
// A program told to end by a signal has nobody at its boxes: from then on its messages go to
// standard error, and every box or input box waiting for an answer is closed as with Cancel (a
// message box's text is written to standard error first), so the code that opened it goes on to
// the end instead of waiting.
void EndUnattended();
