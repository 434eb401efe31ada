/*
 * Feeds small documents to read_xml and checks either the events its handler received or the
 * Status that came back. Recorder turns the callbacks into one string, holding text back until the
 * next tag so that the places where a parser splits it do not show. That string only grows, so a
 * test that checks it reads one document per Recorder. Refusals are checked by line and reason: by
 * a fragment of the reason in the large table, against a status built with bad_input_at elsewhere.
 */
#include "platform/xml_reader.h"

#include "common/excerpt.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quorbel {
namespace {

// Every event as one line of text: "<a x=1>", "</a>", "'text'".
class Recorder : public XmlHandler {
 public:
  std::string events;
  Status start_element(std::string_view name, std::span<const XmlAttribute> attributes) override {
    // Text held so far came before this tag, so it has to be written first to keep document order.
    flush_text();
    events += "<" + std::string(name);
    for (const XmlAttribute& a : attributes)
      events += " " + std::string(a.name) + "=" + std::string(a.value);
    events += ">";
    return {};
  }
  Status end_element(std::string_view name) override {
    flush_text();
    events += "</" + std::string(name) + ">";
    return {};
  }
  // The reader may give one text in several pieces.
  Status text(std::string_view utf8) override {
    // Joined here, "x ", "<" and " y" give the same event as "x < y" in one piece.
    pending_ += utf8;
    return {};
  }

 private:
  void flush_text() {
    // Drops a run of nothing but spaces and newlines, such as the layout between tags, and an
    // empty one. Any other character, a tab included, keeps the whole run with its outer spaces.
    if (pending_.find_first_not_of(" \n") != std::string::npos) events += "'" + pending_ + "'";
    // Cleared even when nothing was written, or dropped layout would turn up in front of the next
    // text.
    pending_.clear();
  }
  std::string pending_;
};

// Views the caller's bytes without a copy, so the text must outlive the reading.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(XmlReader, GivesElementsAttributesAndTextWithEntitiesReplaced) {
  Recorder recorder;
  const Status read =
      read_xml(bytes_of("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<!-- a comment -->\n"
                        "<d><g n=\"A &amp; B &quot;C&quot; &#233;&#x263A;\" m='it&apos;s'/>"
                        "<t>x &lt; y</t><t><![CDATA[<raw>]]></t></d>"),
               recorder, 8);
  ASSERT_TRUE(read) << read.detail();
  // &#233; becomes the bytes C3 A9 and &#x263A; becomes E2 98 BA. Recorder puts no quotes around
  // values, so those around C come from &quot;. The CDATA content arrives as text, not as an
  // element.
  EXPECT_EQ(recorder.events,
            "<d><g n=A & B \"C\" \xC3\xA9\xE2\x98\xBA m=it's></g><t>'x < y'</t><t>'<raw>'</t></d>");
}

TEST(XmlReader, TakesADocumentTypeThatNamesAnExternalOneWithoutFetchingIt) {
  Recorder recorder;
  const Status read = read_xml(bytes_of("<?xml version=\"1.0\"?>\n"
                                        "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management "
                                        "Datafile//EN\" \"http://127.0.0.1:9/datafile.dtd\">\n"
                                        "<datafile><game name=\"x\"/></datafile>\n"),
                               recorder, 8);
  EXPECT_TRUE(read) << read.detail();
  EXPECT_EQ(recorder.events, "<datafile><game name=x></game></datafile>");
}

struct Refused {
  const char* what;
  std::string_view document;
  int line;
  // An empty part is found in every reason, which leaves the wording open.
  const char* reason_part;
};

TEST(XmlReader, RefusesWhatADocumentFromOutsideMustNotDo) {
  const Refused cases[] = {
      {"internal entity",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE d [\n<!ENTITY a \"xx\">\n]>\n<d>&a;</d>", 2,
       "declarations of its own"},
      {"entity bomb",
       "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
       "\"&a;&a;&a;&a;&a;&a;&a;&a;\">]><d>&b;</d>",
       1, "declarations of its own"},
      {"external entity", "<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><d>&e;</d>", 1,
       "declarations of its own"},
      {"a bracket in a quoted id is no subset",
       "<!DOCTYPE d SYSTEM \"x[y].dtd\">\n<d>&undefined;</d>", 2, "undefined entity"},
      {"undefined entity", "<d>\n&nbsp;</d>", 2, "undefined entity"},
      {"UTF-16", "\xFF\xFE<\0d\0/\0>\0", 1, "UTF-16"},
      {"Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><d/>", 1, "ISO-8859-1"},
      {"not UTF-8", "<d>\n<e n=\"caf\xE9\"/></d>", 2, "not UTF-8"},
      {"an undefined entity in an attribute", "<d n=\"&copy;\"/>", 1, "undefined entity &copy;"},
      {"a bare ampersand", "<d>\n\nA & B</d>", 3, "begins no entity reference"},
      {"unclosed", "<d>\n<g name=\"a\">\n</d>", 3, "mismatched tag"},
      {"empty", "", 1, "no element found"},
      {"nested past the limit",
       "<a><b><c><d><e><f><g><h>\n<i><j></j></i></h></g></f></e></d></c></b></a>", 2,
       "elements nested deeper than 8 levels"},
      // The two parsers word it differently.
      {"two roots", "<d/><e/>", 1, ""},
  };
  for (const Refused& c : cases) {
    Recorder recorder;
    const Status read = read_xml(bytes_of(c.document), recorder, 8);
    EXPECT_EQ(read.fault(), Fault::bad_input) << c.what;
    const std::string at_line = "line " + std::to_string(c.line) + ": ";
    EXPECT_TRUE(read.detail().starts_with(at_line)) << c.what << ": " << read.detail();
    // The search starts behind the "line N: " prefix, so only the reason itself can match.
    EXPECT_NE(read.detail().find(c.reason_part, at_line.size()), std::string::npos)
        << c.what << ": " << read.detail();
  }
}

// A refusal quotes the reference up to the end of its name, and at most a
// few hundred bytes of that: never the text after it, nor megabytes.
TEST(XmlReader, QuotesNoMoreOfTheTextThanTheReferencesName) {
  const std::string huge(50 << 20, 'a');
  const std::string shown = std::string(EXCERPT_BYTES, 'a') + "\u2026";
  const struct {
    // Owned strings, because the long documents are joined from temporaries that a view would
    // outlive.
    std::string document;
    std::string reason;
  } cases[] = {
      {"<d><g>&amp B</g>\n</d>", "an entity reference without its \";\": &amp"},
      {"<d>&caf\xC3\xA9 au lait</d>", "an entity reference without its \";\": &caf\xC3\xA9"},
      {"<d>A & B</d>", "a \"&\" that begins no entity reference (write &amp; for it)"},
      {"<d>&nbsp; and more</d>", "undefined entity &nbsp;"},
      {"<d>&" + huge + ";</d>", "undefined entity &" + shown + ";"},
      {"<d>&" + huge + "</d>", "an entity reference without its \";\": &" + shown},
      {"<?xml version=\"1.0\" encoding=\"" + huge + "\"?><d/>",
       "encoding \"" + shown + "\" is not supported: save the file as UTF-8"},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    EXPECT_EQ(read_xml(bytes_of(c.document), recorder, 8), bad_input_at(1, c.reason));
  }
}

TEST(XmlReader, LeavesAmpersandsInCommentsAndCdataAlone) {
  Recorder recorder;
  const Status read =
      read_xml(bytes_of("<!-- &x; --><d><!-- &y; --><![CDATA[&z;]]><?pi &w;?></d>"), recorder, 8);
  EXPECT_TRUE(read) << read.detail();
  EXPECT_EQ(recorder.events, "<d>'&z;'</d>");
}

TEST(XmlReader, TakesElementsDownToTheDepthLimit) {
  Recorder recorder;
  const Status within = read_xml(bytes_of("<a><b><c/></b></a>"), recorder, 3);
  EXPECT_TRUE(within) << within.detail();
  // With a limit of 3, c at level 3 still passes and d at level 4 is refused.
  EXPECT_EQ(read_xml(bytes_of("<a><b><c><d/></c></b></a>"), recorder, 3),
            bad_input_at(1, "elements nested deeper than 3 levels"));
}

TEST(XmlReader, StopsWhereTheHandlerSaysAndGivesThatLine) {
  class StopAtG : public Recorder {
    Status start_element(std::string_view name, std::span<const XmlAttribute> a) override {
      (void)Recorder::start_element(name, a);
      // The line given here is 0; the expected status has 3, which the reader puts in. Recorder
      // has already noted the tag by now, so "<g>" stays in the events.
      return name != "g" ? Status() : bad_input_at(0, "a g");
    }
  } handler;
  EXPECT_EQ(read_xml(bytes_of("<d>\n\n<g/><h/></d>"), handler, 8), bad_input_at(3, "a g"));
  // Neither the end of g nor h follows: after a stop the handler gets no further call, even for an
  // element that closes itself.
  EXPECT_EQ(handler.events, "<d><g>");
}

}  // namespace
}  // namespace quorbel
