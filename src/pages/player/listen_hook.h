#pragma once
// A hook for trying the player before the details page exists: with ORVELLE_LISTEN
// set to "bookId" or "bookId:chapterIndex", the client starts listening to that
// book once the audio service is up, as the details page's listen action would.

void installListenHook();
