/*
 * Feeds fixed samples of lpstat and lp output to the parsers and compares the results, without
 * running a tool or needing CUPS. The samples mix well-formed lines with ones the parsers must
 * skip, such as blank lines, missing separators and text before the first header.
 */
#include <gtest/gtest.h>

#include "printers/cups.h"

namespace printers {
namespace {

using Table = std::map<std::string, std::string>;

TEST(CupsParse, QueuesAndDevices) {
    // Covers an indented name, an empty line and a CRLF ending in one text; the order of the
    // queues must be kept.
    EXPECT_EQ(parseQueues("  Label_58 \n\nZebra_ZD420\r\nOffice_fax\n"),
              (std::vector<std::string>{"Label_58", "Zebra_ZD420", "Office_fax"}));
    // Two lines must vanish: Broken has no colon and blank after its name, and the last line lacks
    // the "device for " start.
    EXPECT_EQ(parseDevices("device for Label_58: socket://10.0.0.5:9100\n"
                           "  device for Fax: fax://modem \n"
                           "device for Broken socket://x\n"
                           "system default destination: Label_58\n"),
              (Table{{"Label_58", "socket://10.0.0.5:9100"}, {"Fax", "fax://modem"}}));
}

TEST(CupsParse, FaxQueues) {
    struct Case {
        const char* queue;
        const char* uri;
        bool fax;
    };
    // Office_FAX is caught by its name with no URI at all, and Modem by its URI alone. Faxes_Label
    // and fax_Label stay, because the name counts only by its ending.
    const Case cases[] = {
        {"Office_fax", "ipp://x", true},  {"Office_FAX", "", true},
        {"Modem", "FAX://ttyS0", true},   {"Faxes_Label", "socket://x", false},
        {"Label_58", "usb://TSC", false}, {"fax_Label", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        EXPECT_EQ(isFaxQueue(c.queue, c.uri), c.fax);
    }
}

TEST(CupsParse, Descriptions) {
    // Label_58 has two descriptions, of which the later wins with its blanks trimmed. Zebra's is
    // empty and Plain has none, so neither gets an entry.
    const char* listing =
        "printer Label_58 is idle.  enabled since Mon 01 Jan 2025\n"
        "\tForm mounted:\n"
        "\tDescription: Склад, этикетки 58\n"
        "\tDescription:   Склад 58  \n"
        "printer Zebra disabled since Mon 01 Jan 2025 -\n"
        "\tDescription: \n"
        "printer Plain is idle.\n"
        "\tLocation: shelf\n";
    EXPECT_EQ(parseDescriptions(listing), (Table{{"cups:Label_58", "Склад 58"}}));
    // A description with no printer line before it belongs to no queue.
    EXPECT_EQ(parseDescriptions("\tDescription: orphan\n"), Table{});
}

TEST(CupsParse, QueueState) {
    struct Case {
        const char* name;
        const char* text;
        QueueState state;
    };
    // In the second case the text gives three reasons: "Paused." loses its stop, "Out of paper.."
    // loses one of two, and the lone "." disappears. The fourth shows that the word disabled in a
    // reason does not stop the queue.
    const Case cases[] = {
        {"idle", "printer A is idle.  enabled since Mon 01 Jan 2025\n", {false, ""}},
        {"disabled with reasons",
         "printer A disabled since Mon 01 Jan 2025 -\n\tPaused.\n  Out of paper..\n\t.\n",
         {true, "Paused; Out of paper."}},
        {"last printer line decides",
         "printer A disabled since x -\nprinter A is idle.  enabled since y\n",
         {false, ""}},
        {"disabled named in a reason only",
         "printer A is idle.  enabled since y\n\tnot disabled\n",
         {false, "not disabled"}},
        {"empty", "", {false, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the flag and the reasons together, through the defaulted operator==.
        EXPECT_EQ(printerState(c.text), c.state);
    }
}

TEST(CupsParse, RequestIdAndPendingJobs) {
    EXPECT_EQ(parseRequestID("request id is Label_58-17 (1 file(s))\n"), "Label_58-17");
    // Extra blanks after the mark must not yield an empty id.
    EXPECT_EQ(parseRequestID("request id is   Label_58-18\n"), "Label_58-18");
    EXPECT_EQ(parseRequestID("lp: queued\n"), "");
    const char* jobs = "Label_58-170  root  1024  Mon\n  Label_58-17   root  2048  Mon\n";
    EXPECT_TRUE(jobPending(jobs, "Label_58-17"));
    // The listed id begins with the wanted one, so this fails as soon as ids are matched by
    // prefix.
    EXPECT_FALSE(jobPending("Label_58-170  root  1024  Mon\n", "Label_58-17"));
    EXPECT_FALSE(jobPending("", "Label_58-17"));
}

}  // namespace
}  // namespace printers
