// Settings.ini in the settings folder: the [Video] section and the six control sections.
// Read once (when the window opens, or when input starts); written whole, beside the file
// and moved over it, whenever a setting is saved.
#pragma once

// Reads the file once; later calls return at once. A missing file is written with the
// defaults; a file that exists but cannot be read is left alone.
void settings_read();
// Writes the whole file from the settings in memory; false (and the old file kept) on failure.
bool settings_write_file();
// The file's path ("<settings folder>/Settings.ini").
const char* settings_path();
// Removes white space at both ends, in place.
char* trim_spaces(char* text);

// For tests: use this file and read it again on the next settings_read.
void settings_use_path(const char* path);
