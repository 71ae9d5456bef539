// The viewer's object mirror: object states sent while the viewer is placed (slot state 2) are kept
// for it and reach it together as 454.
#include "link/Wire.h"
#include "messages/EntryObjectFixture.h"

namespace {

TEST_F(EntryObjectTest, ObjectStatesSentWhileTheViewerIsPlacedReachItAs454)
{
    CActor& object = Place(0xFFFFFFFFu);
    PlaceViewer(3);
    Handler().SendObjectStates({ RefOf(object) });
    EXPECT_TRUE(clients.ViewerSlot().objectRecords.empty()) << "a viewer in the game hears 400 itself";

    PlaceViewer(2);
    Handler().SendObjectStates({ RefOf(object) });
    ASSERT_EQ(clients.ViewerSlot().objectRecords.size(), 1u);
    net.sent.clear();
    Handler().SendViewerObjects();
    const auto mirrored = Sent(kEoViewerObjects);
    ASSERT_EQ(mirrored.size(), 1u);
    EXPECT_EQ(mirrored[0].ids, std::vector<uint16_t> { 9 });
    peers::WireReader in(mirrored[0].body);
    in.U16();
    EXPECT_EQ(in.U16(), 1);
    EXPECT_EQ(in.U16(), object.idByte);
    EXPECT_EQ(in.U32(), object.Kind());
    EXPECT_EQ(in.Left(), 64u);
    EXPECT_TRUE(clients.ViewerSlot().objectRecords.empty());

    net.sent.clear();
    Handler().SendViewerObjects();
    EXPECT_TRUE(Sent(kEoViewerObjects).empty()) << "nothing while the mirror is empty";
}

} // namespace
