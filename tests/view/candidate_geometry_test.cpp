#include "view/candidate_geometry.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace kavelt {
namespace {

// An independent model of the mini-grid arithmetic in exact rationals: every operation is done
// exactly and then rounded to a binary significand of the given width, to nearest, ties to even.

// Rounds x to the nearest integer, halfway values to the even one.
mpz_class RoundHalfEven(const mpq_class& x) {
  mpz_class fl;
  mpz_fdiv_q(fl.get_mpz_t(), x.get_num_mpz_t(), x.get_den_mpz_t());
  const mpq_class frac = x - mpq_class(fl);
  const mpq_class half(1, 2);
  if (frac > half || (frac == half && mpz_odd_p(fl.get_mpz_t()))) {
    fl += 1;
  }
  return fl;
}

// Rounds x to the nearest integer, halfway values up: the wrong rule, kept to show that the sizes
// below tell the two apart.
mpz_class RoundHalfUp(const mpq_class& x) {
  mpz_class fl;
  const mpq_class shifted = x + mpq_class(1, 2);
  mpz_fdiv_q(fl.get_mpz_t(), shifted.get_num_mpz_t(), shifted.get_den_mpz_t());
  return fl;
}

// x rounded to a binary floating-point number with a significand of `bits` bits.
mpq_class RoundToBits(const mpq_class& x, int bits) {
  if (x == 0) {
    return x;
  }
  const mpz_class num = abs(x.get_num());
  const mpz_class& den = x.get_den();
  // With e chosen so that 2^(bits-2) <= |x| * 2^e < 2^bits, the significand is |x| * 2^e, or
  // twice that when it falls short of bits bits.
  long e = bits - 1 -
           (static_cast<long>(mpz_sizeinbase(num.get_mpz_t(), 2)) -
            static_cast<long>(mpz_sizeinbase(den.get_mpz_t(), 2)));
  mpz_class q, rem;
  const auto divide = [&] {
    mpz_class n = num;
    mpz_class d = den;
    if (e >= 0) {
      n <<= e;
    } else {
      d <<= -e;
    }
    mpz_fdiv_qr(q.get_mpz_t(), rem.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
    return d;
  };
  mpz_class d = divide();
  if (q < (mpz_class(1) << (bits - 1))) {
    ++e;
    d = divide();
  }
  const int cmpHalf = cmp(2 * rem, d);
  if (cmpHalf > 0 || (cmpHalf == 0 && mpz_odd_p(q.get_mpz_t()))) {
    q += 1;
  }
  mpq_class r(q);
  if (e >= 0) {
    mpq_div_2exp(r.get_mpq_t(), r.get_mpq_t(), e);
  } else {
    mpq_mul_2exp(r.get_mpq_t(), r.get_mpq_t(), -e);
  }
  return x < 0 ? mpq_class(-r) : r;
}

// The arithmetic a model runs: every operation rounded to opBits (64 for the extended format),
// the working values to doubles, the edges to integers by roundInt.
struct Arithmetic {
  int opBits;
  mpz_class (*roundInt)(const mpq_class&);

  mpq_class Op(const mpq_class& v) const { return RoundToBits(v, opBits); }
  static mpq_class Double(const mpq_class& v) { return RoundToBits(v, 53); }

  mpq_class margin(int w) const { return Double(Op(w * Op(mpq_class(7, 100)))); }
  // slotWidth from the width, slotHeight from the height; the margin is the same for both.
  mpq_class SlotSize(int size, const mpq_class& margin) const {
    return Double(Op(Op(size - Op(2 * margin)) / 3));
  }
  std::array<int, 4> Edges(const mpq_class& slot, const mpq_class& margin) const {
    std::array<int, 4> edges{};
    for (int k = 0; k < 4; ++k) {
      edges[k] = static_cast<int>(roundInt(Op(Op(k * slot) + margin)).get_si());
    }
    return edges;
  }
};

constexpr Arithmetic kExtended{64, RoundHalfEven};
constexpr Arithmetic kDoublesOnly{53, RoundHalfEven};
constexpr Arithmetic kHalvesUp{64, RoundHalfUp};

struct ModelGrid {
  mpq_class margin, slotWidth, slotHeight;
  std::array<int, 4> xEdges, yEdges;
};

ModelGrid Model(const Arithmetic& a, int w, int h) {
  ModelGrid g;
  g.margin = a.margin(w);
  g.slotWidth = a.SlotSize(w, g.margin);
  g.slotHeight = a.SlotSize(h, g.margin);
  g.xEdges = a.Edges(g.slotWidth, g.margin);
  g.yEdges = a.Edges(g.slotHeight, g.margin);
  return g;
}

std::string Show(const std::array<int, 4>& e) {
  return std::to_string(e[0]) + " " + std::to_string(e[1]) + " " + std::to_string(e[2]) + " " +
         std::to_string(e[3]);
}

// Compares the production grid of a w x h cell with the model; reports the first few mismatches.
void ExpectMatchesModel(int w, int h, const ModelGrid& model, int* mismatches) {
  const CandidateGrid grid = CandidateGridOf(w, h);
  const bool same = mpq_class(grid.margin) == model.margin &&
                    mpq_class(grid.slotWidth) == model.slotWidth &&
                    mpq_class(grid.slotHeight) == model.slotHeight && grid.xEdges == model.xEdges &&
                    grid.yEdges == model.yEdges;
  if (!same && ++*mismatches <= 10) {
    ADD_FAILURE() << "w = " << w << ", h = " << h << ": x-edges " << Show(grid.xEdges) << " (model "
                  << Show(model.xEdges) << "), y-edges " << Show(grid.yEdges) << " (model "
                  << Show(model.yEdges) << ")";
  }
}

TEST(CandidateGeometry, WorkedCellsGiveTheirWorkingValuesAndEdges) {
  const CandidateGrid square = CandidateGridOf(48, 48);
  EXPECT_EQ(square.margin, 3.36);
  EXPECT_EQ(square.slotWidth, 13.76);
  EXPECT_EQ(square.slotHeight, 13.76);
  EXPECT_EQ(square.xEdges, (std::array<int, 4>{3, 17, 31, 45}));
  EXPECT_EQ(square.yEdges, (std::array<int, 4>{3, 17, 31, 45}));

  // The margin comes from the width in both directions; 47 needs the extended sum, 14 and 36 the
  // halfway values going to the even integer.
  const CandidateGrid wide = CandidateGridOf(50, 40);
  EXPECT_EQ(wide.margin, 3.5);
  EXPECT_EQ(wide.slotWidth, 14.333333333333334);
  EXPECT_EQ(wide.slotHeight, 11.0);
  EXPECT_EQ(wide.xEdges, (std::array<int, 4>{4, 18, 32, 47}));
  EXPECT_EQ(wide.yEdges, (std::array<int, 4>{4, 14, 26, 36}));
}

TEST(CandidateGeometry, ModelReproducesTheWorkedCellAndRejectsOtherArithmetic) {
  const ModelGrid extended = Model(kExtended, 50, 40);
  EXPECT_EQ(extended.xEdges, (std::array<int, 4>{4, 18, 32, 47}));
  EXPECT_EQ(extended.yEdges, (std::array<int, 4>{4, 14, 26, 36}));
  EXPECT_EQ(Model(kDoublesOnly, 50, 40).xEdges[3], 46);
  EXPECT_EQ(Model(kHalvesUp, 50, 40).yEdges, (std::array<int, 4>{4, 15, 26, 37}));
}

// Square cells of every size up to 1000, and every pair of width and height up to 128.
TEST(CandidateGeometry, EdgesAgreeWithExactModelOverManySizes) {
  int mismatches = 0;
  int doublesDiffer = 0;
  int halvesUpDiffer = 0;
  for (int w = 0; w <= 1000; ++w) {
    const ModelGrid model = Model(kExtended, w, w);
    ExpectMatchesModel(w, w, model, &mismatches);
    doublesDiffer += model.xEdges != Model(kDoublesOnly, w, w).xEdges;
    halvesUpDiffer += model.xEdges != Model(kHalvesUp, w, w).xEdges;
  }
  for (int w = 1; w <= 128; ++w) {
    ModelGrid model;
    model.margin = kExtended.margin(w);
    model.slotWidth = kExtended.SlotSize(w, model.margin);
    model.xEdges = kExtended.Edges(model.slotWidth, model.margin);
    for (int h = 1; h <= 128; ++h) {
      model.slotHeight = kExtended.SlotSize(h, model.margin);
      model.yEdges = kExtended.Edges(model.slotHeight, model.margin);
      ExpectMatchesModel(w, h, model, &mismatches);
    }
  }
  EXPECT_EQ(mismatches, 0);
  // The sizes include cells where plain doubles or rounding halves up would move an edge, so the
  // comparison above tells those arithmetics apart.
  EXPECT_GT(doublesDiffer, 0);
  EXPECT_GT(halvesUpDiffer, 0);
}

}  // namespace
}  // namespace kavelt
