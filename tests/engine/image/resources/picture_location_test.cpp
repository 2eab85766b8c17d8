// The key and the file of a named picture, with and without a resource
// root, and the names that would lead out of the executable's folder.
#include <gtest/gtest.h>

#include "engine/image/resources/picture_location.h"

namespace {

TEST(PictureLocation, KeysAndFilesWithAndWithoutARoot) {
  const struct {
    const char16_t* name;
    const char16_t* root;
    const char16_t* key;
    const char16_t* file;
  } table[] = {
      {u":/images/a.png", u"", u":/images/a.png", u"C:\\Tool\\images\\a.png"},
      {u"a.png", u"", u"a.png", u"C:\\Tool\\a.png"},
      // Only a leading separator goes: the folder stays a folder.
      {u"images/a.png", u"", u"images/a.png", u"C:\\Tool\\images\\a.png"},
      {u"a.png", u"r", u":/r/a.png", u"C:\\Tool\\r\\a.png"},
      {u"sub/a.png", u"r", u":/r/sub/a.png", u"C:\\Tool\\r\\sub\\a.png"},
      // A name with its own ":" ignores the root.
      {u":/x/a.png", u"r", u":/x/a.png", u"C:\\Tool\\x\\a.png"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.name, row.name + std::char_traits<char16_t>::length(row.name)).c_str());
    const TPictureLocation location = LocatePicture(row.name, row.root, u"C:\\Tool");
    EXPECT_EQ(location.Key, row.key);
    EXPECT_EQ(location.FilePath, row.file);
    EXPECT_TRUE(location.Safe);
  }
  EXPECT_EQ(LocatePicture(u"a.png", u"", u"C:\\Tool\\").FilePath, u"C:\\Tool\\a.png");
}

TEST(PictureLocation, NamesLeadingOutOfTheFolderAreRefused) {
  for (const char16_t* name : {u"..\\..\\x.png", u"../x.png", u"a/../../x.png", u"C:\\Windows\\x.png", u"C:x.png",
                               u"\\\\server\\share\\x.png", u"//server/x.png", u"a.png:stream", u".. /x.png", u"",
                               u":/../x.png"}) {
    EXPECT_FALSE(LocatePicture(name, u"", u"C:\\Tool\\").Safe)
        << std::string(name, name + std::char_traits<char16_t>::length(name));
    EXPECT_FALSE(LocatePicture(name, u"r", u"C:\\Tool\\").Safe);
  }
  EXPECT_TRUE(LocatePicture(u"..a.png", u"", u"C:\\Tool\\").Safe) << "dots inside a name are no parent folder";
}

}  // namespace
