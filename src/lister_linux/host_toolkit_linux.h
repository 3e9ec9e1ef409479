#pragma once

// The toolkit the process runs, told from the process itself: the host hands
// every door the same kind of pointer, and only the door of the host's own
// toolkit may read it.
enum class HostToolkit { none, gtk2, qt5 };

HostToolkit processToolkit();
