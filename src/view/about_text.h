#pragma once

// What the options dialog says of Mirel: version, formats, keys, licence.
extern const char AboutText[];
