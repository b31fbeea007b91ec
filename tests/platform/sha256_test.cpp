/*
 * Checks sha256_file against fixed hexadecimal digests for files that are short, empty or five
 * bytes longer than 1 MiB, where a short last block must be hashed too, and expects
 * std::system_error for a missing file.
 */
#include "platform/sha256.h"
#include "support/files.h"

#include <gtest/gtest.h>

namespace veltrona::platform {
namespace {

TEST(Sha256File, MatchesKnownDigests) {
    testing::TempFolder folder;
    EXPECT_EQ(sha256_file(folder.write("abc.txt", "abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // An empty file is no error: it has the digest of zero bytes.
    EXPECT_EQ(sha256_file(folder.write("pusty.txt", "")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Larger than one 1 MiB block, then the published digest of an official type file.
    EXPECT_EQ(sha256_file(folder.write("duzy.bin", std::string((1 << 20) + 5, 'a'))),
              "342867377adcf487fd155448cfefa56c15daca68f66199f192c05f8bcccf4ebd");
    EXPECT_EQ(sha256_file(std::filesystem::path(VELTRONA_SCHEMA_DIR) / "official" / "StrukturyDanych_v10-0E.xsd"),
              "1137ce6e3c11c2b9ef3f05e4e72d6dcd6b4fa94908ea558f2ba15de0259bb2aa");
    EXPECT_THROW(sha256_file(folder.path() / "brak"), std::system_error);
}

}  // namespace
}  // namespace veltrona::platform
