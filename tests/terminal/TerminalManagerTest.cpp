// The list of sessions: numbered titles, the active one, and never an empty list.
#include "Features/Terminal/TerminalManager.h"
#include "Features/Terminal/TerminalSession.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(TerminalManager, numbersNewSessionsAndKeepsOneActive) {
    TerminalManager manager;
    EXPECT_TRUE(manager.sessions().isEmpty());
    EXPECT_EQ(manager.activeSession(), nullptr);

    TerminalSession* first = manager.createNewSession();
    TerminalSession* second = manager.createNewSession();
    EXPECT_EQ(first->title(), "Terminal 1");
    EXPECT_EQ(second->title(), "Terminal 2");
    EXPECT_EQ(manager.activeSession(), second);

    // Closing the active one activates the first remaining; closing an inactive one keeps it.
    manager.closeSession(second);
    EXPECT_EQ(manager.sessions(), QList<TerminalSession*>{first});
    EXPECT_EQ(manager.activeSession(), first);
    TerminalSession* third = manager.createNewSession();
    EXPECT_EQ(third->title(), "Terminal 2");
    manager.closeSession(first);
    EXPECT_EQ(manager.activeSession(), third);

    // A session the manager does not hold changes nothing; closing the last makes a new one.
    TerminalSession stranger;
    manager.closeSession(&stranger);
    EXPECT_EQ(manager.sessions().size(), 1);
    manager.closeSession(third);
    ASSERT_EQ(manager.sessions().size(), 1);
    EXPECT_NE(manager.activeSession(), third);
    EXPECT_EQ(manager.activeSession()->title(), "Terminal 1");
}
