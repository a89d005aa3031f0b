#include "model/solver_relaxation.h"

#include "model/solver_tables.h"
#include "model/target_clones.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace kavelt::solver_relaxation {

using solver_tables::kCells;
using solver_tables::kDigits;
using solver_tables::kUnitsOfCell;

namespace {

constexpr int kUnits = 27;
constexpr int kNoRow = -1;

// The fractional problem: a share per open cell and digit (a column), and rows that add shares up
// to at most one: one per open cell, one per unit and digit. A unit's digit with a single cell for
// it needs no row: the cell's own row already keeps that share within one. Nor does one whose
// cells for it all lie among another unit's cells for the same digit (the digit of a box confined
// to one of its lines, say): that unit's row keeps the same shares within one, and more. (That
// row may itself be left out for a larger one; the largest keeps its row.) Striking digits takes
// the same cells from both, so the row stays implied in every table derived from this one. Those
// rows are common, and each step of the method costs about the square of the rows, so that leaving
// them out (about a sixth of the rows on the adversary's boards) saves more than it costs.
struct Rows {
  struct Column {
    int cell;
    int digit;
    int cellRow;
    int unitRows[3];
  };
  std::vector<Column> columns;
  std::vector<int> unitDigitOfRow;  // per unit row: 9 * unit + digit (the cells' rows come after)
  int rows = 0;
  int openCells = 0;
  bool hopeless = false;  // a unit must take a digit that none of its open cells has
};

Rows RowsOf(const solver_clauses::Problem& problem) {
  Rows rows;
  // Per digit and unit, the open cells that may take it.
  std::array<std::array<std::bitset<kCells>, kUnits>, kDigits> cellsFor{};
  for (int cell = 0; cell < kCells; ++cell) {
    for (unsigned m = problem.digits[cell]; m != 0; m &= m - 1) {
      for (std::uint32_t units = kUnitsOfCell[cell]; units != 0; units &= units - 1) {
        cellsFor[std::countr_zero(m)][std::countr_zero(units)].set(cell);
      }
    }
  }
  // Whether another unit's cells for the digit hold all of unit u's; of two units with the same
  // cells, the first keeps its row.
  const auto covered = [&cellsFor](int u, int d) {
    const std::bitset<kCells>& mine = cellsFor[d][u];
    for (int v = 0; v < kUnits; ++v) {
      const std::bitset<kCells>& theirs = cellsFor[d][v];
      if (v != u && (mine & ~theirs).none() && (v < u || theirs != mine)) {
        return true;
      }
    }
    return false;
  };
  std::array<std::array<int, kDigits>, kUnits> unitRow{};
  for (int u = 0; u < kUnits; ++u) {
    for (int d = 0; d < kDigits; ++d) {
      const bool must = ((problem.mustTake[u] >> d) & 1U) != 0;
      unitRow[u][d] = kNoRow;
      if (must && cellsFor[d][u].none()) {
        rows.hopeless = true;
      }
      if (cellsFor[d][u].count() > 1 && !covered(u, d)) {
        unitRow[u][d] = rows.rows++;
        rows.unitDigitOfRow.push_back(kDigits * u + d);
      }
    }
  }
  for (int cell = 0; cell < kCells; ++cell) {
    if (problem.digits[cell] == 0) {
      continue;
    }
    const int cellRow = rows.rows++;
    ++rows.openCells;
    for (unsigned m = problem.digits[cell]; m != 0; m &= m - 1) {
      const int d = std::countr_zero(m);
      Rows::Column column{cell, d, cellRow, {kNoRow, kNoRow, kNoRow}};
      int k = 0;
      for (std::uint32_t units = kUnitsOfCell[cell]; units != 0; units &= units - 1) {
        column.unitRows[k++] = unitRow[std::countr_zero(units)][d];
      }
      rows.columns.push_back(column);
    }
  }
  return rows;
}

// The weights y (one per row) scaled by `scale` and rounded up to whole numbers, as a proof for
// the problem that the rows were made from: none where a weight is too large to round safely.
std::optional<Proof> ProofOf(const Rows& rows, const std::vector<double>& y, double scale) {
  Proof proof(static_cast<std::int64_t>(scale));
  for (std::size_t r = 0; r < y.size(); ++r) {
    const double scaled = y[r] * scale;
    if (!(scaled < 1e12)) {
      return std::nullopt;  // too large to round to a whole number safely, or not a number at all
    }
    if (y[r] > 1e-9) {
      const auto weight = static_cast<std::int64_t>(std::ceil(scaled - 1e-9));
      if (r < rows.unitDigitOfRow.size()) {
        const int unitDigit = rows.unitDigitOfRow[r];
        proof.SetUnitWeight(unitDigit / kDigits, unitDigit % kDigits, weight);
      }
    }
  }
  for (const Rows::Column& c : rows.columns) {
    const double scaled = y[c.cellRow] * scale;
    if (y[c.cellRow] > 1e-9) {
      proof.SetCellWeight(c.cell, static_cast<std::int64_t>(std::ceil(scaled - 1e-9)));
    }
  }
  return proof;
}

// entries[r] -= f * column[r] for every r < n: most of the simplex method's time. Compiled a second
// time for AVX2, which handles twice as many numbers per instruction; the results are the same
// either way.
KAVELT_CLONED_FOR("avx2")
void SubtractMultiple(double* entries, const double* column, double f, int n) {
  for (int r = 0; r < n; ++r) {
    entries[r] -= f * column[r];
  }
}

}  // namespace

// The revised simplex method for the largest sum of shares: the inverse of the basis is kept as a
// dense matrix, and the columns of the problem are read from their rows (a cell's and up to three
// units'), never stored. A pivot then costs about the square of the rows where a tableau costs the
// rows times all columns, which are two or three times as many. Every row has a slack column of
// its own; columns 0..structural-1 are the shares, structural + r the slack of row r.
//
// A table copied from a solved one can strike digits (Strike): their shares count minus one each
// and may no longer enter, so that the method, going on from the copied basis, which stays within
// every row's bound, drives them out and maximizes the sum of the others. Lowering a share never
// breaks a row's bound, so the largest sum has every struck share at zero.
struct Relaxation::Table {
  explicit Table(const solver_clauses::Problem& root) : problem(root), rows(RowsOf(root)) {
    height = rows.rows;
    structural = static_cast<int>(rows.columns.size());
    const int columns = structural + height;
    inverse.assign(static_cast<std::size_t>(height) * height, 0.0);
    value.resize(height);
    basis.resize(height);
    rowOf.assign(columns, -1);
    reduced.assign(columns, 0.0);
    referenceWeight.assign(columns, 1.0);
    for (int j = 0; j < structural; ++j) {
      reduced[j] = 1.0;  // each share counts one
    }
    for (int r = 0; r < height; ++r) {
      Inverse(r, r) = 1.0;
      // A slightly different total per row keeps the many equal ratios of the pivot choice apart,
      // so that the method does not cycle; the proof is checked against the true totals.
      value[r] = 1.0 + 1e-7 * static_cast<double>(r % 101) / 101.0;
      basis[r] = structural + r;
      rowOf[structural + r] = r;
    }
    struck.assign(structural, false);
    column.resize(height);
    pivotRow.resize(columns);
    // A greedy start: a column whose rows all still have their slack at full enters in its cell's
    // row, which leaves little for the method to do. The columns go by their cell's digits, fewest
    // first, then by the shares that their units' rows hold between them, fewest first, as a
    // greedy matching does best taking the least connected first: on the relaxations that the
    // solver meets on the adversary's boards, the method then took a fifth fewer steps than with
    // the columns in flat order.
    std::vector<int> sharesOfRow(height, 0);
    for (const Rows::Column& c : rows.columns) {
      ++sharesOfRow[c.cellRow];
      for (int r : c.unitRows) {
        if (r != kNoRow) {
          ++sharesOfRow[r];
        }
      }
    }
    const auto crowding = [this, &sharesOfRow](int j) {
      const Rows::Column& c = rows.columns[j];
      int shares = 0;
      for (int r : c.unitRows) {
        shares += r != kNoRow ? sharesOfRow[r] : 0;
      }
      return std::pair(sharesOfRow[c.cellRow], shares);
    };
    std::vector<int> order(structural);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&crowding](int a, int b) { return crowding(a) < crowding(b); });
    std::vector<bool> full(height, false);
    for (const int j : order) {
      const Rows::Column& c = rows.columns[j];
      bool fits = !full[c.cellRow];
      for (int r : c.unitRows) {
        fits = fits && (r == kNoRow || !full[r]);
      }
      if (fits) {
        ReadColumn(j);
        Pivot(c.cellRow, j);
        full[c.cellRow] = true;
        for (int r : c.unitRows) {
          if (r != kNoRow) {
            full[r] = true;
          }
        }
      }
    }
  }

  // Entry (r, k) of the basis' inverse, stored column by column.
  double& Inverse(int r, int k) { return inverse[static_cast<std::size_t>(k) * height + r]; }
  double Inverse(int r, int k) const { return inverse[static_cast<std::size_t>(k) * height + r]; }

  // The basis' inverse times column j, into `column`.
  void ReadColumn(int j) {
    std::fill(column.begin(), column.end(), 0.0);
    const auto add = [this](int k) {
      const double* entries = &Inverse(0, k);
      for (int r = 0; r < height; ++r) {
        column[r] += entries[r];
      }
    };
    if (j >= structural) {
      add(j - structural);
      return;
    }
    const Rows::Column& c = rows.columns[j];
    add(c.cellRow);
    for (int k : c.unitRows) {
      if (k != kNoRow) {
        add(k);
      }
    }
  }

  // Keeps only `digits` in every open cell, then sets the reduced costs for the new objective from
  // the basis as it stands: each column's share (1, -1 where struck, 0 for a slack) less the
  // basis' prices of its rows.
  void Strike(const Digits& digits) {
    for (int j = 0; j < structural; ++j) {
      const Rows::Column& c = rows.columns[j];
      if (((digits[c.cell] >> c.digit) & 1U) == 0) {
        struck[j] = true;
      }
    }
    for (int cell = 0; cell < kCells; ++cell) {
      problem.digits[cell] &= digits[cell];
    }
    std::vector<double> price(height, 0.0);
    for (int k = 0; k < height; ++k) {
      const double* entries = &Inverse(0, k);
      double sum = 0.0;
      for (int r = 0; r < height; ++r) {
        sum += Cost(basis[r]) * entries[r];
      }
      price[k] = sum;
    }
    for (int j = 0; j < structural; ++j) {
      const Rows::Column& c = rows.columns[j];
      double a = price[c.cellRow];
      for (int k : c.unitRows) {
        a += k != kNoRow ? price[k] : 0.0;
      }
      reduced[j] = rowOf[j] < 0 ? Cost(j) - a : 0.0;
    }
    for (int r = 0; r < height; ++r) {
      reduced[structural + r] = rowOf[structural + r] < 0 ? -price[r] : 0.0;
    }
  }

  double Cost(int j) const { return j >= structural ? 0.0 : struck[j] ? -1.0 : 1.0; }

  // The primal simplex method from a basis whose shares are all within their bounds, for at most
  // `steps` steps. False: it gave up.
  bool Maximize(long& work, long steps) {
    for (long step = 0; step < StepLimit(); ++step) {
      // The column whose reduced cost is largest for its reference weight (the Devex rule),
      // which took about 40 % fewer steps than the largest reduced cost alone.
      int q = -1;
      double best = 0.0;
      for (int j = 0; j < structural + height; ++j) {
        const double d = reduced[j];
        if (d > kEpsilon && rowOf[j] < 0 && (j >= structural || !struck[j]) &&
            d * d > best * referenceWeight[j]) {
          best = d * d / referenceWeight[j];
          q = j;
        }
      }
      if (q < 0) {
        return true;
      }
      if (step == steps) {
        return false;
      }
      ReadColumn(q);
      int p = -1;
      double ratio = 0.0;
      for (int r = 0; r < height; ++r) {
        const double a = column[r];
        if (a > kEpsilon) {
          const double t = value[r] / a;
          if (p < 0 || t < ratio - 1e-12) {
            p = r;
            ratio = t;
          }
        }
      }
      if (p < 0) {
        return false;  // unbounded, which the cells' rows rule out: numbers gone astray
      }
      Pivot(p, q);
      ++work;
    }
    return false;
  }

  double SumOfShares() const {
    double sum = 0.0;
    for (int r = 0; r < height; ++r) {
      sum += basis[r] < structural && !struck[basis[r]] ? value[r] : 0.0;
    }
    return sum;
  }

  // A proof drawn from the present solution, optimal, that the shares cannot fill every open
  // cell: the weight of row r is minus the reduced cost of its slack (none where the slack is
  // basic). None where the solution fills them, or no proof checks.
  std::optional<Proof> ShortfallProof() const {
    if (SumOfShares() > rows.openCells - 1e-3) {
      return std::nullopt;
    }
    std::vector<double> y(height);
    for (int r = 0; r < height; ++r) {
      y[r] = rowOf[structural + r] < 0 ? -reduced[structural + r] : 0.0;
    }
    // The weights of a basic solution are ratios of small whole numbers, usually with a small
    // common denominator; a few scales find it.
    for (const double scale : {1.0, 2.0, 3.0, 4.0, 6.0, 12.0, 60.0, 840.0}) {
      std::optional<Proof> proof = ProofOf(rows, y, scale);
      if (proof && proof->Refutes(problem)) {
        return proof;
      }
    }
    return std::nullopt;
  }

  // A solve takes fewer steps than the table has rows, nearly always (on the adversary's boards at
  // most twice as many), except where the method stalls among equal ratios; there it gives up
  // soon, which refutes nothing, instead of spending many times a solve's cost.
  int StepLimit() const { return 4 * (height + 1); }

  // Column q enters the basis in row p; `column` holds the basis' inverse times column q.
  void Pivot(int p, int q) {
    // Row p of the tableau, over every column, gives the change of the reduced costs. Over the
    // slack columns it is row p of the inverse.
    double* const inverseRow = &pivotRow[structural];
    for (int k = 0; k < height; ++k) {
      inverseRow[k] = Inverse(p, k);
    }
    for (int j = 0; j < structural; ++j) {
      const Rows::Column& c = rows.columns[j];
      double a = inverseRow[c.cellRow];
      for (int k : c.unitRows) {
        a += k != kNoRow ? inverseRow[k] : 0.0;
      }
      pivotRow[j] = a;
    }
    const double pivot = column[p];
    const double costFactor = reduced[q] / pivot;
    // The reference weights approximate how far each column's edge reaches: they grow with the
    // entering column's by the pivot row's ratios, and the leaving column takes the entering one's
    // over the pivot, squared.
    if (referenceWeight[q] > kLargestReferenceWeight) {
      std::fill(referenceWeight.begin(), referenceWeight.end(), 1.0);  // a fresh framework
    }
    const double enteringWeight = referenceWeight[q];
    for (int j = 0; j < structural + height; ++j) {
      const double ratio = pivotRow[j] / pivot;
      referenceWeight[j] = std::max(referenceWeight[j], ratio * ratio * enteringWeight);
    }
    referenceWeight[basis[p]] = std::max(enteringWeight / (pivot * pivot), 1.0);
    for (int j = 0; j < structural + height; ++j) {
      reduced[j] -= costFactor * pivotRow[j];
    }
    reduced[q] = 0.0;

    const double step = value[p] / pivot;
    for (int r = 0; r < height; ++r) {
      value[r] -= step * column[r];
    }
    value[p] = step;

    // The new inverse: row p divided by the pivot, and that taken from every other row as often as
    // the entering column has it there. Stored by columns, each column of the inverse with an
    // entry in row p changes along the entering column: entry by entry where that is sparse, else
    // over the whole column, which the compiler turns into vector instructions.
    nonZero.clear();
    for (int r = 0; r < height; ++r) {
      if (column[r] != 0.0 && r != p) {
        nonZero.push_back(r);
      }
    }
    const bool sparse = static_cast<int>(nonZero.size()) * 4 < height;
    for (int k = 0; k < height; ++k) {
      if (inverseRow[k] == 0.0) {
        continue;
      }
      const double f = inverseRow[k] / pivot;
      double* entries = &Inverse(0, k);
      if (sparse) {
        for (int r : nonZero) {
          entries[r] -= f * column[r];
        }
      } else {
        SubtractMultiple(entries, column.data(), f, height);
      }
      entries[p] = f;
    }
    rowOf[basis[p]] = -1;
    basis[p] = q;
    rowOf[q] = p;
  }

  static constexpr double kEpsilon = 1e-9;
  static constexpr double kTolerance = 1e-7;
  // Reference weights only grow; past this the framework starts afresh, before they can overflow.
  static constexpr double kLargestReferenceWeight = 1e8;

  solver_clauses::Problem problem;
  Rows rows;
  int height = 0;                       // rows
  int structural = 0;                   // columns of shares
  std::vector<double> inverse;          // the basis' inverse, column by column
  std::vector<double> value;            // per row: the value of its basic column
  std::vector<int> basis;               // per row: its basic column
  std::vector<int> rowOf;               // per column: the row where it is basic, or -1
  std::vector<double> reduced;          // per column: its reduced cost
  std::vector<double> referenceWeight;  // per column, for the choice of the entering one
  std::vector<bool> struck;             // per column of shares: its digit is struck
  std::vector<double> column;           // scratch of Pivot: the entering column
  std::vector<double> pivotRow;         // scratch of Pivot: the pivot row over every column
  std::vector<int> nonZero;             // scratch of Pivot
};

bool Proof::Refutes(const solver_clauses::Problem& problem) const {
  if (!valid_) {
    return false;
  }
  std::array<unsigned, kUnits> reached{};  // per unit: the digits that its open cells may take
  std::int64_t total = 0;
  int open = 0;
  for (int cell = 0; cell < kCells; ++cell) {
    const unsigned digits = problem.digits[cell];
    if (digits == 0) {
      continue;
    }
    ++open;
    total += cell_[cell];
    std::array<int, 3> units{};
    int k = 0;
    for (std::uint32_t m = kUnitsOfCell[cell]; m != 0; m &= m - 1) {
      units[k++] = std::countr_zero(m);
    }
    for (unsigned m = digits; m != 0; m &= m - 1) {
      const int d = std::countr_zero(m);
      const std::int64_t weight =
          cell_[cell] + unit_[units[0]][d] + unit_[units[1]][d] + unit_[units[2]][d];
      if (weight < whole_) {
        return false;
      }
    }
    for (const int u : units) {
      reached[u] |= digits;
    }
  }
  for (int u = 0; u < kUnits; ++u) {
    for (unsigned m = reached[u]; m != 0; m &= m - 1) {
      total += unit_[u][std::countr_zero(m)];
    }
  }
  return total < whole_ * open;
}

Relaxation::Relaxation(const solver_clauses::Problem& root, long& work, long steps)
    : table_(std::make_unique<Table>(root)) {
  if (table_->rows.hopeless) {
    refuted_ = true;
    return;
  }
  if (table_->Maximize(work, steps)) {
    proof_ = table_->ShortfallProof();
    refuted_ = proof_.has_value();
  }
}

Relaxation::Relaxation(const Relaxation& parent, const Digits& digits, long& work)
    : table_(std::make_unique<Table>(*parent.table_)) {
  ++work;  // the copy, which moves about as much memory as a step
  table_->Strike(digits);
  if (table_->Maximize(work, kUnlimited)) {
    proof_ = table_->ShortfallProof();
    refuted_ = proof_.has_value();
  }
}

Relaxation::~Relaxation() = default;

bool Relaxation::Disturbs(const Digits& digits) const {
  const Table& t = *table_;
  for (int r = 0; r < t.height; ++r) {
    const int b = t.basis[r];
    if (b < t.structural && t.value[r] > Table::kTolerance) {
      const Rows::Column& c = t.rows.columns[b];
      if (((digits[c.cell] >> c.digit) & 1U) == 0) {
        return true;
      }
    }
  }
  return false;
}

bool RefutedOnCells(const solver_clauses::Problem& problem, const std::array<bool, kCells>& cells,
                    long& work, std::optional<Proof>& proof, long steps) {
  solver_clauses::Problem part;
  for (int cell = 0; cell < kCells; ++cell) {
    part.digits[cell] = cells[cell] ? problem.digits[cell] : 0U;
  }
  const Relaxation relaxation(part, work, steps);
  if (!relaxation.Refuted()) {
    return false;
  }
  if (relaxation.proof()) {
    Proof extended = *relaxation.proof();
    for (int cell = 0; cell < kCells; ++cell) {
      if (problem.digits[cell] != 0 && part.digits[cell] == 0) {
        extended.SetCellWeight(cell, extended.whole());
      }
    }
    if (extended.Refutes(problem)) {
      proof = extended;
    }
  }
  return true;
}

}  // namespace kavelt::solver_relaxation
