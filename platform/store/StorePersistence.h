// Where the store's file is kept between runs when the file system itself does not keep it:
// in a browser the data folder lives in memory and the page copies it into IndexedDB. On a
// desktop the file is on disk and these calls do nothing.
#pragma once

namespace Engine::StorePersistence {

/// False when the page could not reach its lasting storage (private browsing, storage
/// refused): the store then lives in memory for this visit.
bool Persists();
/// Starts copying the data folder into lasting storage; called after every write. Writes
/// made while a copy runs are copied by one more copy after it.
void Flush();

}  // namespace Engine::StorePersistence
