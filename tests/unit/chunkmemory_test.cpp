#include "core/memory/chunkmemory.h"
#include "core/walk/folderlisting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using vorlund::FolderEntry;

FolderEntry EntryNumber(std::size_t i)
{
    return FolderEntry{nullptr, i * 7, static_cast<std::int32_t>(i), i % 2 == 0, false,
                       false, true};
}

// Long enough that its blocks come out of chunks: every element keeps its
// address and value while the list grows, after a truncation and a move.
TEST(BlockList, LongListsKeepEveryElementWhereItIs)
{
    const std::size_t count = 3 * vorlund::kChunkBytes / sizeof(FolderEntry);
    vorlund::BlockList<FolderEntry, 4096> list;
    std::vector<const FolderEntry*> at;
    for (std::size_t i = 0; i < count; ++i)
        at.push_back(list.push_back(EntryNumber(i)));
    for (std::size_t i = 0; i < count; ++i)
    {
        ASSERT_EQ(&list[i], at[i]) << i;
        ASSERT_EQ(list[i].size, i * 7) << i;
    }

    list.truncate(1000);
    for (std::size_t i = 1000; i < count + 5000; ++i)
        list.push_back(EntryNumber(2 * i));
    ASSERT_EQ(list.size(), count + 5000);
    for (std::size_t i = 0; i < list.size(); ++i)
        ASSERT_EQ(list[i].size, (i < 1000 ? i : 2 * i) * 7) << i;

    vorlund::BlockList<FolderEntry, 4096> moved(std::move(list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(&moved[17], at[17]);
    EXPECT_EQ(moved[count + 4999].error, static_cast<std::int32_t>(2 * (count + 4999)));
    list.push_back(EntryNumber(3)); // the list moved from serves again
    EXPECT_EQ(list[0].size, 21u);
}

// Room grown ahead, a block at a time, is where the elements then go.
TEST(BlockList, RoomGrownAheadIsUsed)
{
    vorlund::BlockList<FolderEntry, 4096> list;
    int blocksAdded = 0;
    while (list.GrowRoomToward(5000))
        ++blocksAdded;
    EXPECT_EQ(blocksAdded, 2);
    for (std::size_t i = 0; i < 8193; ++i)
        list.push_back(EntryNumber(i));
    EXPECT_FALSE(list.GrowRoomToward(8192 + 4096)); // its third block has room
    EXPECT_TRUE(list.GrowRoomToward(8192 + 4097));
    for (std::size_t i = 0; i < list.size(); ++i)
        ASSERT_EQ(list[i].size, i * 7) << i;
}

// Names of every length, across blocks and chunks, and one longer than a
// block: each stays where it was put, whole, after the blocks are moved.
TEST(NameBlocks, NamesStayWhereTheyWerePut)
{
    vorlund::NameBlocks names;
    std::vector<std::string> texts;
    std::vector<const char*> at;
    for (std::size_t i = 0; i < 200000; ++i)
    {
        texts.push_back(std::string(i % 300, 'a' + static_cast<char>(i % 26)) + std::to_string(i));
        if (i == 1234)
            texts.back() = std::string(100000, 'L');
        at.push_back(names.Add(texts.back().c_str(), texts.back().size()));
    }
    vorlund::NameBlocks kept(std::move(names));
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(texts[i], at[i]) << i;
    EXPECT_STREQ(names.Add("again"), "again");
}

TEST(ChunkAllocator, VectorsGrowPastManyChunks)
{
    std::vector<std::uint32_t, vorlund::ChunkAllocator<std::uint32_t>> values;
    const std::uint32_t count = 3 * vorlund::kChunkBytes / sizeof(std::uint32_t) + 11;
    for (std::uint32_t i = 0; i < count; ++i)
        values.push_back(i * 3);
    for (std::uint32_t i = 0; i < count; ++i)
        ASSERT_EQ(values[i], i * 3) << i;
    values.resize(5);
    values.shrink_to_fit(); // back from chunks to an ordinary allocation
    EXPECT_EQ(values[4], 12u);
}

} // namespace
