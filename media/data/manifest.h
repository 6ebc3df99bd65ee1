// Manifest.txt in the Data folder: a first line beginning with '#', then one path per line
// relative to the Data folder (FOLDER\NAME). Deleting it, or any file it lists, makes the next
// start check the Data folder and extract what is missing.
#pragma once

#include <string>
#include <vector>

#include "runtime/core/types.h"

inline constexpr const char* MANIFEST_NAME = "Manifest.txt";
// The most of the manifest that is read: a disc's every file, one short path a line, takes far
// less. A longer manifest is damaged: the Data folder is checked again as without one.
inline constexpr u32 MANIFEST_MAX_BYTES = 8u << 20;
inline constexpr const char* MANIFEST_PS1_HEADER =
    "# Game files extracted from CD.WAD (deleting this re-checks them on the next start)";
inline constexpr const char* MANIFEST_DREAMCAST_HEADER =
    "# Game files extracted from the Dreamcast disc (source: dreamcast; deleting this re-checks them on the next "
    "start)";

// What a message about a missing or damaged game file tells the user to do: "Delete
// Data\Manifest.txt to extract the game files from the disc again." with the host's separator
// (the manifest's whole path when ZEPT_DATA_DIR names the Data folder). Followed with the disc at
// hand, the next start compares every game file and the executable with the disc and extracts
// again what differs.
const char* manifest_extract_again_advice();

// At least one file listed, and every listed file exists, is not a folder and is not a link that
// leads out of the Data folder.
bool manifest_valid();
// The paths the manifest lists (relative to the Data folder, as written); none when it cannot
// be read whole or is longer than MANIFEST_MAX_BYTES.
std::vector<std::string> manifest_files();
// The first line says the files came from the Dreamcast disc.
bool manifest_says_dreamcast();
// Writes the manifest through its part file.
void manifest_write(const char* header, const std::vector<std::string>& targets);
