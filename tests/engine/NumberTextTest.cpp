/*
 * Checks that general number formatting takes the decimal separator from the locale, hides binary
 * noise so that 0.1 + 0.2 reads "0,3", and uses an exponent for very large or small values.
 */
#include <gtest/gtest.h>

#include "engine/NumberText.h"

TEST(NumberTextTest, GeneralFormFollowsTheCulture) {
    struct Case { double value; const char* locale; const char* text; };
    const Case cases[] = {
        {3, "pt-BR", "3"},        {2.5, "pt-BR", "2,5"},       {2.5, "en-US", "2.5"},
        {1234.5, "pt-BR", "1234,5"}, {-0.25, "pt-BR", "-0,25"}, {0.1 + 0.2, "pt-BR", "0,3"},
        {1e-5, "pt-BR", "1E-05"},  {1.5e20, "pt-BR", "1,5E+20"}, {0, "pt-BR", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::FormatGeneral(c.value, c.locale), c.text) << c.value;
}
