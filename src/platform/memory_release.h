#pragma once
// How the process's allocator treats large blocks, set once at start-up.

namespace platform {

// Large blocks (decoded pictures, reply bodies) go back to the system when freed.
void releaseLargeBlocksToSystem();

}  // namespace platform
