#pragma once
// The rank of the threads that carry the sound: the thread that fills the sound server's stream,
// and the connection's own loop thread that carries the data and the requests for more, run in
// real time where the process may, so that a machine busy with other work does not leave the sink
// without sound. Where the process may not (no privilege and a real-time limit of 0), a thread
// stays as it was and plays as before.

namespace Tavrel {

// Puts the calling thread in round-robin real-time scheduling, below the sound server's own
// real-time threads; true when it now runs so.
bool RaiseThreadToAudioPriority();

}  // namespace Tavrel
