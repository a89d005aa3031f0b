#include "model/solver_relaxation.h"

#include "model/solver_tables.h"

#include <bit>
#include <cmath>
#include <cstddef>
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
// it needs no row: the cell's own row already keeps that share within one.
struct Rows {
  struct Column {
    int cell;
    int digit;
    int cellRow;
    int unitRows[3];
  };
  std::vector<Column> columns;
  int rows = 0;
  int openCells = 0;
  bool hopeless = false;  // a unit must take a digit that none of its open cells has
};

Rows RowsOf(const solver_clauses::Problem& problem) {
  Rows rows;
  std::array<std::array<int, kDigits>, kUnits> cellsFor{};  // open cells per unit and digit
  for (int cell = 0; cell < kCells; ++cell) {
    for (unsigned m = problem.digits[cell]; m != 0; m &= m - 1) {
      for (std::uint32_t units = kUnitsOfCell[cell]; units != 0; units &= units - 1) {
        ++cellsFor[std::countr_zero(units)][std::countr_zero(m)];
      }
    }
  }
  std::array<std::array<int, kDigits>, kUnits> unitRow{};
  for (int u = 0; u < kUnits; ++u) {
    for (int d = 0; d < kDigits; ++d) {
      const bool must = ((problem.mustTake[u] >> d) & 1U) != 0;
      unitRow[u][d] = kNoRow;
      if (must && cellsFor[u][d] == 0) {
        rows.hopeless = true;
      }
      if (cellsFor[u][d] > 1) {
        unitRow[u][d] = rows.rows++;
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

// Whether the weights y (one per row) prove that the shares cannot fill every open cell, checked
// exactly once scaled by `scale` and rounded up: every column not struck has rows that weigh at
// least one in all, and all rows together weigh less than the open cells. Any solution would put
// its shares, one per open cell in all, on columns that weigh at least one each, so the rows'
// weight would be at least the number of open cells, each row's shares adding up to at most one.
bool Proves(const Rows& rows, const std::vector<bool>& struck, const std::vector<double>& y,
            double scale) {
  std::vector<long long> weight(y.size());
  long long total = 0;
  for (std::size_t r = 0; r < y.size(); ++r) {
    const double scaled = y[r] * scale;
    if (!(scaled < 1e12)) {
      return false;  // too large to round to a whole number safely, or not a number at all
    }
    weight[r] = y[r] > 1e-9 ? static_cast<long long>(std::ceil(scaled - 1e-9)) : 0;
    total += weight[r];
  }
  const auto whole = static_cast<long long>(scale);
  if (total >= whole * rows.openCells) {
    return false;
  }
  for (std::size_t j = 0; j < rows.columns.size(); ++j) {
    const Rows::Column& c = rows.columns[j];
    long long sum = weight[c.cellRow];
    for (int r : c.unitRows) {
      sum += r != kNoRow ? weight[r] : 0;
    }
    if (!struck[j] && sum < whole) {
      return false;
    }
  }
  return true;
}

}  // namespace

// The simplex method on a dense tableau for the largest sum of shares. Row r reads
// sum_j At(r, j) x_j = At(r, total) with the basic column of the row at 1 and absent from the
// others; the last row holds the reduced costs of the objective and minus its value. Every row has
// a slack column of its own; struck columns are held at zero, out of the basis.
struct Relaxation::Table {
  explicit Table(const solver_clauses::Problem& root) : rows(RowsOf(root)) {
    height = rows.rows;
    structural = static_cast<int>(rows.columns.size());
    width = structural + height + 1;
    total = width - 1;
    cells.assign(static_cast<std::size_t>(height + 1) * width, 0.0);
    basis.resize(height);
    rowOf.assign(width, -1);
    struck.assign(structural, false);
    for (int j = 0; j < structural; ++j) {
      const Rows::Column& c = rows.columns[j];
      At(c.cellRow, j) = 1.0;
      for (int r : c.unitRows) {
        if (r != kNoRow) {
          At(r, j) = 1.0;
        }
      }
      At(height, j) = 1.0;  // the objective's reduced costs: each share counts one
    }
    for (int r = 0; r < height; ++r) {
      At(r, structural + r) = 1.0;
      // A slightly different total per row keeps the many equal ratios of the pivot choice apart,
      // so that the method does not cycle; the proof is checked against the true totals.
      At(r, total) = 1.0 + 1e-7 * static_cast<double>(r % 101) / 101.0;
      basis[r] = structural + r;
      rowOf[structural + r] = r;
    }
    // A greedy start: a column whose rows all still have their slack at full enters in its cell's
    // row, which leaves little for the method to do.
    std::vector<bool> full(height, false);
    for (int j = 0; j < structural; ++j) {
      const Rows::Column& c = rows.columns[j];
      bool fits = !full[c.cellRow];
      for (int r : c.unitRows) {
        fits = fits && (r == kNoRow || !full[r]);
      }
      if (fits) {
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

  double& At(int r, int j) { return cells[static_cast<std::size_t>(r) * width + j]; }
  double At(int r, int j) const { return cells[static_cast<std::size_t>(r) * width + j]; }
  bool Eligible(int j) const { return rowOf[j] < 0 && (j >= structural || !struck[j]); }

  // The primal simplex method from a basis whose shares are all within their bounds. False: it
  // gave up.
  bool Maximize(long& work) {
    for (int step = 0; step < StepLimit(); ++step) {
      int q = -1;
      double best = kEpsilon;
      for (int j = 0; j < total; ++j) {
        if (At(height, j) > best && Eligible(j)) {
          best = At(height, j);
          q = j;
        }
      }
      if (q < 0) {
        return true;
      }
      int p = -1;
      double ratio = 0.0;
      for (int r = 0; r < height; ++r) {
        const double a = At(r, q);
        if (a > kEpsilon) {
          const double t = At(r, total) / a;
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

  // The dual simplex method from a basis whose reduced costs are all optimal but which may hold
  // struck columns or shares below zero: each step takes out the row that is worst off, by the
  // column that keeps the reduced costs optimal. False: it gave up.
  bool Restore(long& work, int limit) {
    for (int step = 0; step < limit; ++step) {
      int p = -1;
      double worst = 0.0;
      for (int r = 0; r < height; ++r) {
        const int b = basis[r];
        const bool struckHere = b < structural && struck[b];
        const double off = struckHere ? 1.0 + std::fabs(At(r, total)) : -At(r, total);
        if (off > kTolerance && off > worst) {
          worst = off;
          p = r;
        }
      }
      if (p < 0) {
        return true;
      }
      // A basic share above its bound goes down with a column of positive entry, one below zero
      // up with a column of negative entry; a struck one at zero may go either way.
      const double value = At(p, total);
      int q = -1;
      for (const double sign : {1.0, -1.0}) {
        if ((sign > 0 && value < -kTolerance) || (sign < 0 && value > kTolerance)) {
          continue;
        }
        double ratio = 0.0;
        for (int j = 0; j < total; ++j) {
          const double a = sign * At(p, j);
          if (a > kEpsilon && Eligible(j)) {
            const double t = -At(height, j) / a;
            if (q < 0 || t < ratio) {
              q = j;
              ratio = t;
            }
          }
        }
        if (q >= 0) {
          break;
        }
      }
      if (q < 0) {
        return false;
      }
      Pivot(p, q);
      ++work;
    }
    return false;
  }

  double SumOfShares() const {
    double sum = 0.0;
    for (int r = 0; r < height; ++r) {
      sum += basis[r] < structural ? At(r, total) : 0.0;
    }
    return sum;
  }

  // Whether the present solution, optimal, proves that the shares cannot fill every open cell:
  // the weight of row r is minus the reduced cost of its slack.
  bool ProvesShortfall() const {
    if (SumOfShares() > rows.openCells - 1e-3) {
      return false;
    }
    std::vector<double> y(height);
    for (int r = 0; r < height; ++r) {
      y[r] = -At(height, structural + r);
    }
    // The weights of a basic solution are ratios of small whole numbers, usually with a small
    // common denominator; a few scales find it.
    for (const double scale : {1.0, 2.0, 3.0, 4.0, 6.0, 12.0, 60.0, 840.0}) {
      if (Proves(rows, struck, y, scale)) {
        return true;
      }
    }
    return false;
  }

  int StepLimit() const { return 20 * (height + 1); }

  void Pivot(int p, int q) {
    double* pivotRow = &At(p, 0);
    const double inverse = 1.0 / pivotRow[q];
    nonZero.clear();
    for (int j = 0; j < width; ++j) {
      if (pivotRow[j] != 0.0) {
        pivotRow[j] *= inverse;
        nonZero.push_back(j);
      }
    }
    pivotRow[q] = 1.0;
    // A sparse pivot row is applied entry by entry, a dense one over the whole width, which the
    // compiler turns into vector instructions.
    const bool sparse = static_cast<int>(nonZero.size()) * 4 < width;
    for (int r = 0; r <= height; ++r) {
      double* row = &At(r, 0);
      const double factor = row[q];
      if (r == p || factor == 0.0) {
        continue;
      }
      if (sparse) {
        for (int j : nonZero) {
          row[j] -= factor * pivotRow[j];
        }
      } else {
        for (int j = 0; j < width; ++j) {
          row[j] -= factor * pivotRow[j];
        }
      }
      row[q] = 0.0;
    }
    rowOf[basis[p]] = -1;
    basis[p] = q;
    rowOf[q] = p;
  }

  static constexpr double kEpsilon = 1e-9;
  static constexpr double kTolerance = 1e-7;

  Rows rows;
  int height = 0;      // rows, the objective's not counted
  int structural = 0;  // columns of shares, then a slack column per row, then the totals
  int width = 0;
  int total = 0;
  std::vector<double> cells;
  std::vector<int> basis;    // per row: its basic column
  std::vector<int> rowOf;    // per column: the row where it is basic, or -1
  std::vector<bool> struck;  // per column of shares: held at zero
  std::vector<int> nonZero;  // scratch of Pivot
  bool gaveUp = false;       // the numbers went astray: nothing is refuted from then on
};

Relaxation::Relaxation(const solver_clauses::Problem& root, long& work)
    : table_(std::make_unique<Table>(root)) {
  if (table_->rows.hopeless) {
    refuted_ = true;
    return;
  }
  table_->gaveUp = !table_->Maximize(work);
  refuted_ = !table_->gaveUp && table_->ProvesShortfall();
}

Relaxation::~Relaxation() = default;

Relaxation::Relaxation(const Relaxation& other)
    : table_(std::make_unique<Table>(*other.table_)), refuted_(other.refuted_) {}
Relaxation::Relaxation(Relaxation&&) noexcept = default;
Relaxation& Relaxation::operator=(Relaxation&&) noexcept = default;

bool Relaxation::Disturbs(const Digits& digits) const {
  const Table& t = *table_;
  for (int r = 0; r < t.height; ++r) {
    const int b = t.basis[r];
    if (b < t.structural && t.At(r, t.total) > Table::kTolerance) {
      const Rows::Column& c = t.rows.columns[b];
      if (((digits[c.cell] >> c.digit) & 1U) == 0) {
        return true;
      }
    }
  }
  return false;
}

bool Relaxation::Keep(const Digits& digits, long& work) {
  Table& t = *table_;
  if (refuted_ || t.gaveUp) {
    return !t.gaveUp;
  }
  for (int j = 0; j < t.structural; ++j) {
    const Rows::Column& c = t.rows.columns[j];
    t.struck[j] = ((digits[c.cell] >> c.digit) & 1U) == 0;
  }
  t.gaveUp = !t.Restore(work, t.height / 2) || !t.Maximize(work);
  refuted_ = !t.gaveUp && t.ProvesShortfall();
  return !t.gaveUp;
}

}  // namespace kavelt::solver_relaxation
