// The tags that ROM naming conventions append to a name ("(Japan)", "(En)",
// "(Disk 1 of 2)", "[!]"), what each stands for, and a name fitted to the
// list's 95 bytes with the tags it keeps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

// What a group in "(...)" or "[...]" at the end of a name stands for, in the
// order that telling names apart prefers them: a name that needs a tag to
// stand apart takes a region before a language, and so on down.
enum class TagClass { region, language, version, disk, date, other, flag };

// The class of one group, brackets included ("(1987)", "[a]"); other when no
// spelling of a class matches it.
TagClass tag_class_of(std::string_view group);

struct NameTag {
  std::string text;  // with its brackets, blanks collapsed
  TagClass kind = TagClass::other;
};

// A name cut into its title and the tags appended to it, in their order.
struct NameParts {
  std::string title;  // blanks collapsed; empty when the name is only tags
  std::vector<NameTag> tags;
};

// The groups at the end of text are its tags; groups within the title
// ("Gradius (Nemesis) 2") and unclosed ones stay in it.
NameParts split_tags(std::string_view text);

// As split_tags for a file's name: the extension goes first (from the last
// dot, when what follows is one word), and "_" reads as a space where the
// name has no space.
NameParts split_file_name(std::string_view long_name);

// The title and the tags chosen (one flag per tag), each after a blank, in 95
// bytes: a longer title is cut at a word end so that the tags still fit.
// Tags that alone pass 95 bytes are cut with the rest.
std::string fitted_name(const NameParts& parts, const std::vector<bool>& chosen);

// A name (Windows-1252) as it is when it fits 95 bytes; else fitted with every
// tag it ends in kept.
std::string fitted_display_name(std::string_view name);

}  // namespace quorbel
