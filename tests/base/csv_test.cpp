/*
 * Checks CSV output: a field is quoted only when it holds a comma, quote or line break, with inner
 * quotes doubled. A field starting with =, +, - or @ gets a leading apostrophe. Records join
 * fields with commas and end in CRLF.
 */
#include <gtest/gtest.h>

#include "base/csv.h"

namespace tavrin {
namespace {

TEST(CsvTest, FieldsAreQuotedOnlyWhereNeededAndFormulasDefused) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Office", "Office"},
      {"", ""},
      {"Smith, Ann", "\"Smith, Ann\""},
      {"The \"Lab\"", "\"The \"\"Lab\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"Zoë", "Zoë"},
      {"=SUM(A1)", "'=SUM(A1)"},
      {"+1", "'+1"},
      {"-x", "'-x"},
      {"@cmd", "'@cmd"},
      {"=a,b", "\"'=a,b\""},
      {"a=b", "a=b"},
  };
  // "=a,b" shows the apostrophe is added first and the result is then quoted.
  for (const auto& c : cases) {
    std::string out;
    AppendCsvField(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(CsvTest, RecordsAreCommaSeparatedAndEndInCrLf) {
  std::string out;
  AppendCsvRecord(out, {"Name", "a,b", ""});
  // An empty record still writes its CRLF, and the empty last field above leaves a trailing comma.
  AppendCsvRecord(out, {});
  EXPECT_EQ(out, "Name,\"a,b\",\r\n\r\n");
}

}  // namespace
}  // namespace tavrin
