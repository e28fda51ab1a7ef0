#pragma once

// The hourglass over the whole program while it works; calls nest, each "on" with its "off".
void ShowWaitCursor(bool on);

// The hourglass for the life of the object, however the block is left.
class TWaitCursor {
public:
    TWaitCursor() { ShowWaitCursor(true); }
    ~TWaitCursor() { ShowWaitCursor(false); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};
