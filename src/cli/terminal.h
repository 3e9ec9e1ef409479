#pragma once

// Whether standard error is a terminal a progress line can be drawn on
// (redrawn in place with "\r\033[K"); makes it ready to take that and UTF-8.
bool prepareProgressTerminal();
