#pragma once

// The deliberate pause after a write, before a grid is re-queried. The window
// does not respond while it lasts. Its length is a setting (tests use 0).
namespace Pause {
void wait(int milliseconds);
}
