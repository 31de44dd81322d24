// SPDX-License-Identifier: MIT
#include "datafiles/header_matching.h"

#include <gtest/gtest.h>

#include "datafiles/column_preview.h"
#include "settings/catalogue.h"

namespace pelka {
namespace {

// Each pair is folded with foldHeader and the results compared. Full-width letters, digits and
// signs match ASCII, letter case is ignored (ＡＳＡＰＳ and asa ps), spaces and both kinds of bracket
// drop out, and half-width kana, voiced marks included, match full-width kana. Digits are kept, so
// 手術部位1 and 手術部位2 stay apart, and 性 is not taken as a short form of 性別.
TEST(HeaderMatching, FoldsWidthSpacesBracketsAndKana) {
    struct Case {
        std::u16string_view a, b;
        bool same;
    };
    const Case cases[] = {
        {u"単位（ＦＦＰ）", u"単位(FFP)", true},
        {u"単位（ＦＦＰ）", u"【単位】 ffp", true},
        {u"ＡＳＡＰＳ", u"asa ps", true},
        {u"5%アルブミン製剤", u"５％　アルブミン製剤", true},
        {u"ｺﾐｭﾆｹｰｼｮﾝ不足", u"コミュニケーション不足", true},
        {u"ﾀﾞｲｺﾞﾛｳ ﾊﾟﾝ", u"ダイゴロウパン", true},
        {u"手術部位1", u"手術部位2", false},
        {u"性別", u"性", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(foldHeader(c.a) == foldHeader(c.b), c.same);
    }
    // A header made only of spaces and brackets folds to the empty string.
    EXPECT_EQ(foldHeader(u" （）【】 "), u"");
}

TEST(HeaderMatching, ItemsByNameThenByLearntHeaderEachOnce) {
    const std::vector<std::u16string> names = {u"患者番号", u"手術日", u"性別"};
    std::vector<bool> taken(names.size(), false);
    LearnedHeaders learned;
    learned.learn(1, u"実施日");
    // headerItem returns the index into names, or -1. The brackets fold away, so this header
    // matches item 0 by name without any learnt headers.
    EXPECT_EQ(headerItem(names, u"［患者番号］", taken, nullptr), 0);
    // 実施日 is no item's name, so with no learnt headers it matches nothing.
    EXPECT_EQ(headerItem(names, u"実施日", taken, nullptr), -1);
    // Folding drops the spaces, so the header learnt for item 1 is found.
    EXPECT_EQ(headerItem(names, u"実 施 日", taken, &learned), 1);
    taken[1] = true;
    // Once item 1 is marked taken, its learnt header matches nothing, so each item is handed out
    // once.
    EXPECT_EQ(headerItem(names, u"実施日", taken, &learned), -1);
    // An empty header matches nothing, even when learnt headers are given.
    EXPECT_EQ(headerItem(names, u"", taken, &learned), -1);
    // A header learnt for a second item belongs to that one alone.
    learned.learn(2, u"実施日");
    // Learning the same header for item 2 takes it away from item 1.
    EXPECT_FALSE(learned.names(1, u"実施日"));
    EXPECT_TRUE(learned.names(2, u"（実施日）"));
}

TEST(HeaderMatching, ProposalUsesFoldingAndLearntHeaders) {
    SurveySettings s;
    s.resetToDefaults();
    s.useIncidentFile = 1;
    LearnedHeaders learned;
    learned.learn(patient_item::sex, u"男女");
    const std::vector<std::u16string> header = {u"ID", u"患者 番号", u"男女", u"単位(ＦＦＰ)"};
    // Only the first pointer of the pair is set, so the learnt headers apply to this patient map.
    const auto order = proposeColumnOrder(s, ColumnMapKind::patient, header, {&learned, nullptr});
    ASSERT_TRUE(order);
    ASSERT_GE(order->size(), 4u);
    // ID names no patient item, so its column gets -1.
    EXPECT_EQ((*order)[0], -1);
    EXPECT_EQ((*order)[1], patient_item::patientNumber);
    EXPECT_EQ((*order)[2], patient_item::sex);
    EXPECT_EQ((*order)[3], patient_item::ffpUnit);
    // The order holds an entry for every patient item plus this one unmatched column, so its size
    // is count + 1.
    EXPECT_EQ(order->size(), 1u + static_cast<std::size_t>(patient_item::count));  // one skipped column
    // Without what was learnt, 男女 names nothing.
    const auto plain = proposeColumnOrder(s, ColumnMapKind::patient, header);
    ASSERT_TRUE(plain);
    // Without learnt headers, 男女 names nothing.
    EXPECT_EQ((*plain)[2], -1);
}

}  // namespace
}  // namespace pelka
