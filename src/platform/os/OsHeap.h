#pragma once
// How the heap hands memory back to the system. A start and a battle load allocate and free
// many blocks of a few hundred kilobytes to a few megabytes (files read whole, decoded images,
// vertex data). By default each such block is its own mapping, given back when freed, and
// every page of the next one is faulted in afresh: on a loaded machine a fresh page costs tens
// of microseconds, a good part of a start's processor time. Kept in the heap, freed blocks are
// reused by the next allocation instead. The heap also grows once, at the start, by a reserve
// the system is asked to back with large pages: the fresh memory a battle load touches is then
// faulted in a few hundred times instead of tens of thousands.
void OsKeepFreedMemory();
