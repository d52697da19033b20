/*
 * Compares the driver's fixed texts with their exact bytes. One loop runs over a table that pairs
 * each name function with its texts, first on the channels that have one, then just outside them
 * and at the ends of the int range. The name functions need no system, but calibration does, since
 * it shows a notice that the fake records.
 */
#include <gtest/gtest.h>

#include <climits>

#include "fakes.h"

namespace systemepc::testing {
namespace {

using pcsystem::pc_system;
using name_operation = std::string_view (*)(std::int32_t);

// The number of texts is also the number of defined channels, so adding one moves the tested
// boundary. Where an e follows \xE9 the literal is split in two, because a hex escape would take
// the e as another digit.
struct name_table {
  const char* operation;
  name_operation name;
  std::vector<std::string_view> texts;  // channels 0, 1, ...
};

// Windows-1252: \xE9 is é.
const name_table tables[] = {
    {"nea",
     &pc_system::nea,
     {"secondes dans min", "millisecondes(d\xE9marrage)", "secondes(1970)", "valeur de SA"}},
    {"nead",
     &pc_system::nead,
     {"secondes dans min", "millisecondes (d\xE9marrage)", "date.heure", "valeur de la SA"}},
    {"neb",
     &pc_system::neb,
     {"entr\xE9"
      "e bin. 0",
      "entr\xE9"
      "e bin. 1"}},
    {"nsa", &pc_system::nsa, {"sortie analogique fictive"}},
    {"nsad", &pc_system::nsad, {"SB0 0..1", "sortie analogique (fictive)"}},
    {"nsb", &pc_system::nsb, {"\xE9jection CD1", "autre sortie fictive"}},
};

TEST(names, each_table_byte_for_byte_and_empty_elsewhere) {
  for (const name_table& table : tables) {
    SCOPED_TRACE(table.operation);
    const auto defined = static_cast<std::int32_t>(table.texts.size());
    for (std::int32_t channel = 0; channel < defined; ++channel) {
      EXPECT_EQ(table.name(channel), table.texts[channel]) << channel;
    }
    for (const std::int32_t channel : {-1, defined, INT_MIN, INT_MAX}) {
      const std::string_view text = table.name(channel);
      EXPECT_TRUE(text.empty()) << channel;
      // An empty view may hold a null pointer, which empty() does not reveal; the fatal assertion
      // stops the test before the next line reads through it.
      ASSERT_NE(text.data(), nullptr);
      EXPECT_EQ(text.data()[0], '\0');  // a real, terminated empty text
    }
  }
}

TEST(names, identification_texts) {
  EXPECT_EQ(pc_system::titre(), "Syst\xE8me PC");
  EXPECT_EQ(pc_system::ctitre(), "titre dll");
  EXPECT_EQ(pc_system::detail(), "Pilote (DLL/so) du syst\xE8me PC, Arvenoux, le 22 avril 2010");
  EXPECT_EQ(pc_system::cdetail(), "d\xE9tail de la dll fictive");
}

TEST(names, calibration_shows_the_notice_once_and_answers_rien) {
  fake_system f;
  EXPECT_EQ(f.system.calibration(), "rien");
  // Fatal, because the lines below index the first notice.
  ASSERT_EQ(f.notice.shown.size(), 1u);
  EXPECT_EQ(f.notice.shown[0].title, "Message envoy\xE9 par calibration");
  EXPECT_EQ(f.notice.shown[0].text,
            "(cet exemple n'a aucune action r\xE9"
            "elle)");
  EXPECT_TRUE(f.cd_drives.calls.empty());
}

}  // namespace
}  // namespace systemepc::testing
