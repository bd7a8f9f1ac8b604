/*
 * Tests the reference-counted base containers: strings, byte arrays, dictionaries, value lists
 * with their enumerator, and the memory stream. RObject takes over the reference of a new object
 * and drops it at the end of its scope, so the exact counts checked here show which container
 * holds a reference and when it lets go. The other checks fix what happens on null, empty and
 * out-of-range input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mox/base/CByteArray.h"
#include "mox/base/CDictionary.h"
#include "mox/base/CListEnumerator.h"
#include "mox/base/CMemoryStream.h"
#include "mox/base/CString.h"
#include "mox/base/CValueList.h"
#include "mox/base/RObject.h"

using namespace Quillmarsh::Mox;

namespace {

TEST(CStringTest, CopiesTheTextAndTreatsNullAsEmpty) {
  // The literal is split before the "e" because a hex escape takes every hex digit that follows,
  // and "\x9Fe" would be read as one too large value.
  char text[] =
      "Gr\xC3\xBC\xC3\x9F"
      "e";
  RObject<CString> s(new CString(text));
  text[0] = 'X';
  EXPECT_STREQ(s->GetChars(),
               "Gr\xC3\xBC\xC3\x9F"
               "e");
  // Length counts UTF-8 bytes, not characters: five characters, two of them two bytes long, make
  // 7.
  EXPECT_EQ(s->GetLength(), 7u);
  EXPECT_TRUE(
      s->Equals("Gr\xC3\xBC\xC3\x9F"
                "e"));
  RObject<CString> empty(new CString(nullptr));
  EXPECT_STREQ(empty->GetChars(), "");
  // A null argument makes an empty string, yet an empty string does not equal null.
  EXPECT_FALSE(empty->Equals(nullptr));
}

TEST(CByteArrayTest, HasAWritableZeroByteAfterTheData) {
  RObject<CByteArray> b(new CByteArray("abc", 3));
  ASSERT_EQ(b->GetLength(), 3u);
  // Index 3 is one past the reported length; the extra byte is there to use but is not counted.
  EXPECT_EQ(b->GetData()[3], 0);
  b->GetData()[3] = '\0';  // callers terminate text values this way
  EXPECT_STREQ(reinterpret_cast<const char*>(b->GetData()), "abc");
  RObject<CByteArray> empty(new CByteArray(nullptr, 0));
  EXPECT_EQ(empty->GetLength(), 0u);
  EXPECT_EQ(empty->GetData()[0], 0);
}

TEST(CDictionaryTest, ElementsComeBackWithAReferenceAndNullPastTheEnd) {
  RObject<CDictionary<CString, CByteArray>> d(new CDictionary<CString, CByteArray>);
  RObject<CString> key(new CString("title"));
  RObject<CByteArray> value(new CByteArray("Film", 4));
  ASSERT_EQ(d->Add(key.get(), value.get()), kOK);
  ASSERT_EQ(d->Add(nullptr, value.get()), kOK);  // an entry may lack its key
  EXPECT_EQ(key->GetReferenceCount(), 2);
  // One reference is the test's own and two belong to the entries, as the same value was added
  // twice.
  EXPECT_EQ(value->GetReferenceCount(), 3);
  ASSERT_EQ(d->GetCount(), 2);
  {
    RObject<CString> k(d->GetKeyAt(0));
    // The getters return a counted reference that RObject must take over, or the object would
    // leak. The key's count is 3 inside this block and falls again at its end.
    RObject<CByteArray> v(d->GetValueAt(0));
    EXPECT_STREQ(k->GetChars(), "title");
    EXPECT_EQ(key->GetReferenceCount(), 3);
    EXPECT_EQ(v->GetLength(), 4u);
  }
  // Entry 1 exists but has no key, while index 2 is past the end. Both give null, so only GetCount
  // tells them apart.
  EXPECT_EQ(d->GetKeyAt(1), nullptr);
  EXPECT_EQ(d->GetKeyAt(2), nullptr);
  EXPECT_EQ(d->GetValueAt(-1), nullptr);
  d.SafeRelease();
  EXPECT_EQ(key->GetReferenceCount(), 1);
  EXPECT_EQ(value->GetReferenceCount(), 1);
}

TEST(CDictionaryTest, GrowsPastItsFirstCapacity) {
  RObject<CDictionary<CString, CByteArray>> d(new CDictionary<CString, CByteArray>);
  for (int i = 0; i < 100; ++i) {
    RObject<CString> k(new CString(std::to_string(i).c_str()));
    // The local key is released on each pass, leaving the dictionary's reference as the one that
    // keeps it alive.
    ASSERT_EQ(d->Add(k.get(), nullptr), kOK);
  }
  ASSERT_EQ(d->GetCount(), 100);
  RObject<CString> last(d->GetKeyAt(99));
  EXPECT_STREQ(last->GetChars(), "99");
}

// Accepts a null list, for which the enumerator's first MoveNext returns false.
std::vector<unsigned> Walk(CValueList<unsigned>* list) {
  std::vector<unsigned> codes;
  RObject<CListEnumerator<CValue<unsigned>>> e(new CListEnumerator<CValue<unsigned>>(list));
  while (e->MoveNext()) {
    RObject<CValue<unsigned>> value;
    if (e->GetCurrent(value) != kOK) break;
    codes.push_back(value->Get());
  }
  return codes;
}

TEST(CListEnumeratorTest, WalksInOrderAndStaysPastTheEnd) {
  RObject<CValueList<unsigned>> list(new CValueList<unsigned>);
  list->Add(FourCC("BGRA"));
  list->Add(FourCC("NV12"));
  list->Add(FourCC("UYVY"));
  EXPECT_EQ(Walk(list.get()), (std::vector<unsigned>{FourCC("BGRA"), FourCC("NV12"), FourCC("UYVY")}));
  EXPECT_TRUE(list->Contains(FourCC("NV12")));

  RObject<CListEnumerator<CValue<unsigned>>> e(new CListEnumerator<CValue<unsigned>>(list.get()));
  // The enumerator holds its own reference to the list until it is released.
  EXPECT_EQ(list->GetReferenceCount(), 2);
  CValue<unsigned>* raw = nullptr;
  EXPECT_EQ(e->GetCurrent(raw), kErrNoCurrent);  // before the first MoveNext
  EXPECT_EQ(e->Current(), nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(e->MoveNext());
  EXPECT_FALSE(e->MoveNext());
  EXPECT_FALSE(e->MoveNext());  // stays past the end; does not wrap to the first element
  RObject<CValue<unsigned>> none;
  EXPECT_EQ(e->GetCurrent(none), kErrNoCurrent);
  EXPECT_FALSE(none);
  EXPECT_EQ(e->Reset(), kOK);
  // Reset goes back to before the first element, so MoveNext is needed before Current gives
  // anything.
  ASSERT_TRUE(e->MoveNext());
  RObject<CValue<unsigned>> first(e->Current());
  EXPECT_EQ(first->Get(), FourCC("BGRA"));
  e.SafeRelease();
  EXPECT_EQ(list->GetReferenceCount(), 1);
}

TEST(CListEnumeratorTest, EmptyAndNullListsGiveNothing) {
  RObject<CValueList<unsigned>> list(new CValueList<unsigned>);
  EXPECT_TRUE(Walk(list.get()).empty());
  EXPECT_TRUE(Walk(nullptr).empty());
}

TEST(CMemoryStreamTest, CollectsWritesAndHandsOutACopy) {
  RObject<CMemoryStream> stream(new CMemoryStream);
  std::string expected;
  // 200 writes of 7 bytes make 1400 bytes.
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(stream->Write("<item/>"), kOK);
    expected += "<item/>";
  }
  EXPECT_EQ(stream->Write(nullptr, 4), kErrInvalidArg);
  RObject<CByteArray> buffer(stream->GetBuffer());
  ASSERT_TRUE(buffer);
  ASSERT_EQ(buffer->GetLength(), expected.size());
  EXPECT_EQ(std::memcmp(buffer->GetData(), expected.data(), expected.size()), 0);
  // Taking the buffer does not empty the stream, and the refused null write added nothing.
  EXPECT_EQ(stream->GetLength(), expected.size());
}

}  // namespace
