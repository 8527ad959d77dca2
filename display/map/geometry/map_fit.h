#pragma once
// What the page bridge needs of the fits.
namespace Module1 {
// The page reported "S" "1": a first positioning that waited for it goes to TxtL now.
void WritePendingPageFit();
// The unit data's first fit has run (Module1.FirstFitDone).
bool FirstFitDone();
}  // namespace Module1
