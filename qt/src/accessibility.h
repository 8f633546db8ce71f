// Inside the adapter: names that assistive technology reads.
#pragma once

namespace qtadapter {

// From now on, each time a window is shown, every list, tree or table of it
// without an accessible name takes the text of the label that leads to it
// (the label whose buddy it is), without its "&" and final ":", as the
// system's screen readers name a control by its label. Qt names the other
// controls by their labels itself. Installed once; applyClassicLook calls it.
void nameViewsByTheirLabels();

} // namespace qtadapter
