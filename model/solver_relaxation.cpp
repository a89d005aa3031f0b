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
constexpr float kTolerance = 1e-4F;

// The fractional problem: a share per open cell and digit (a column), and rows that add shares
// up to one: one per open cell (equal), one per unit and digit (at most, or equal where the unit
// must take the digit). A unit's digit with a single cell for it needs no row unless it must be
// taken: the cell's own row already keeps that share within one.
struct Rows {
  struct Column {
    int cell;
    int digit;
    int cellRow;
    int unitRows[3];
  };
  std::vector<Column> columns;
  std::vector<bool> equal;  // per row
  bool hopeless = false;    // a unit must take a digit that none of its open cells has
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
      if (cellsFor[u][d] > 1 || (must && cellsFor[u][d] == 1)) {
        unitRow[u][d] = static_cast<int>(rows.equal.size());
        rows.equal.push_back(must);
      }
    }
  }
  for (int cell = 0; cell < kCells; ++cell) {
    if (problem.digits[cell] == 0) {
      continue;
    }
    const int cellRow = static_cast<int>(rows.equal.size());
    rows.equal.push_back(true);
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
// exactly once scaled by `scale` and rounded up: every column's rows weigh at least one in all,
// and all rows together weigh less than the open cells. Any solution would put its shares, one
// per open cell in all, on columns that weigh at least one each, so the rows' weight would be at
// least the number of open cells (each row's shares adding up to at most one).
bool Proves(const Rows& rows, const std::vector<double>& y, double scale, int openCells) {
  std::vector<long long> weight(y.size());
  long long total = 0;
  for (std::size_t r = 0; r < y.size(); ++r) {
    weight[r] = y[r] > 1e-9 ? static_cast<long long>(std::ceil(y[r] * scale - 1e-9)) : 0;
    total += weight[r];
  }
  const auto whole = static_cast<long long>(scale);
  if (total >= whole * openCells) {
    return false;
  }
  for (const Rows::Column& c : rows.columns) {
    long long sum = weight[c.cellRow];
    for (int r : c.unitRows) {
      sum += r != kNoRow ? weight[r] : 0;
    }
    if (sum < whole) {
      return false;
    }
  }
  return true;
}

// The simplex method on a dense tableau for the largest sum of shares with every row's total at
// most one (the rows that must equal one follow from the cells' rows: a unit that must take its
// digits has as many open cells as digits). The problem has a fractional solution exactly when
// that sum reaches the number of open cells. It starts from shares of one that a greedy pass
// gives the cells in turn, where no row of theirs is full yet, which leaves little for the method
// to do; the row weights that prove a shortfall (the duals) are read from the rows' slack columns.
class Packing {
 public:
  explicit Packing(const Rows& rows)
      : rows_(static_cast<int>(rows.equal.size())),
        structural_(static_cast<int>(rows.columns.size())),
        width_(structural_ + rows_ + 1),
        cells_(static_cast<std::size_t>(rows_ + 1) * width_, 0.0),
        basis_(rows_) {
    for (int j = 0; j < structural_; ++j) {
      const Rows::Column& c = rows.columns[j];
      At(c.cellRow, j) = 1.0;
      for (int r : c.unitRows) {
        if (r != kNoRow) {
          At(r, j) = 1.0;
        }
      }
    }
    for (int r = 0; r < rows_; ++r) {
      At(r, structural_ + r) = 1.0;
      // A slightly different total per row keeps the many equal ratios of the pivot choice apart,
      // so that the method does not cycle; the proof is checked against the true totals.
      At(r, width_ - 1) = 1.0 + 1e-7 * static_cast<double>(r % 101) / 101.0;
      basis_[r] = structural_ + r;
    }
    for (int j = 0; j < structural_; ++j) {
      At(rows_, j) = 1.0;  // reduced costs of the objective, the sum of all shares
    }
    // The greedy start: a column whose rows all still hold their slack at full enters the basis
    // in its cell's row, which takes one pivot with nothing else to update but its own rows.
    std::vector<bool> full(rows_, false);
    for (int j = 0; j < structural_; ++j) {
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

  // The shares of the last basis.
  void SharesOf(const Rows& rows, Shares& shares) {
    shares = {};
    for (int r = 0; r < rows_; ++r) {
      if (basis_[r] < structural_) {
        const Rows::Column& c = rows.columns[basis_[r]];
        shares[c.cell][c.digit] = static_cast<float>(At(r, width_ - 1));
      }
    }
  }

  // The largest sum of shares, and in y the row weights of the last basis.
  double Maximum(std::vector<double>& y, long& work, bool& gaveUp) {
    const int limit = 20 * (rows_ + 1);
    gaveUp = false;
    for (int step = 0;; ++step) {
      int q = -1;
      double best = kEpsilon;
      for (int j = 0; j < width_ - 1; ++j) {
        if (At(rows_, j) > best) {
          best = At(rows_, j);
          q = j;
        }
      }
      if (q < 0 || step == limit) {
        gaveUp = q >= 0;
        y.assign(rows_, 0.0);
        for (int r = 0; r < rows_; ++r) {
          y[r] = -At(rows_, structural_ + r);  // the dual of row r: minus its slack's reduced cost
        }
        return -At(rows_, width_ - 1);
      }
      int p = -1;
      double ratio = 0.0;
      for (int r = 0; r < rows_; ++r) {
        const double a = At(r, q);
        if (a > kEpsilon) {
          const double t = At(r, width_ - 1) / a;
          if (p < 0 || t < ratio - 1e-12) {
            p = r;
            ratio = t;
          }
        }
      }
      Pivot(p, q);  // some row bounds every column: its cell's
      ++work;
    }
  }

 private:
  static constexpr double kEpsilon = 1e-9;

  double& At(int r, int j) { return cells_[static_cast<std::size_t>(r) * width_ + j]; }

  void Pivot(int p, int q) {
    double* pivotRow = &At(p, 0);
    const double inverse = 1.0 / pivotRow[q];
    nonZero_.clear();
    for (int j = 0; j < width_; ++j) {
      if (pivotRow[j] != 0.0) {
        pivotRow[j] *= inverse;
        nonZero_.push_back(j);
      }
    }
    pivotRow[q] = 1.0;
    for (int r = 0; r <= rows_; ++r) {
      double* row = &At(r, 0);
      const double factor = row[q];
      if (r == p || factor == 0.0) {
        continue;
      }
      for (int j : nonZero_) {
        row[j] -= factor * pivotRow[j];
      }
      row[q] = 0.0;
    }
    basis_[p] = q;
  }

  int rows_;
  int structural_;
  int width_;                  // structural columns, a slack column per row, and the totals
  std::vector<double> cells_;  // rows_ + 1 rows (the objective last) of width_ each
  std::vector<int> basis_;
  std::vector<int> nonZero_;
};

// Whether the shares solve the problem: every open cell's shares on its digits add up to one,
// and no unit takes more than one of a digit.
bool Solve(const solver_clauses::Problem& problem, const Shares& shares) {
  std::array<std::array<float, kDigits>, kUnits> taken{};
  for (int cell = 0; cell < kCells; ++cell) {
    if (problem.digits[cell] == 0) {
      continue;
    }
    float sum = 0.0F;
    for (unsigned m = problem.digits[cell]; m != 0; m &= m - 1) {
      const int d = std::countr_zero(m);
      sum += shares[cell][d];
      for (std::uint32_t units = kUnitsOfCell[cell]; units != 0; units &= units - 1) {
        taken[std::countr_zero(units)][d] += shares[cell][d];
      }
    }
    if (sum < 1.0F - kTolerance) {
      return false;
    }
  }
  for (const auto& unit : taken) {
    for (const float t : unit) {
      if (t > 1.0F + kTolerance) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

bool Refutes(const solver_clauses::Problem& problem, Shares& shares, long& work) {
  if (Solve(problem, shares)) {
    return false;
  }
  const Rows rows = RowsOf(problem);
  if (rows.hopeless) {
    return true;
  }
  int openCells = 0;
  for (unsigned digits : problem.digits) {
    openCells += digits != 0 ? 1 : 0;
  }
  if (openCells == 0) {
    return false;
  }
  Packing simplex(rows);
  std::vector<double> y;
  bool gaveUp = false;
  const double most = simplex.Maximum(y, work, gaveUp);
  if (gaveUp) {
    return false;
  }
  if (most > openCells - 1e-3) {
    simplex.SharesOf(rows, shares);
    return false;
  }
  // The weights of a basic solution are ratios of small whole numbers, usually with a small
  // common denominator; a few scales find it.
  for (const double scale : {1.0, 2.0, 3.0, 4.0, 6.0, 12.0, 60.0, 840.0}) {
    if (Proves(rows, y, scale, openCells)) {
      return true;
    }
  }
  return false;
}

}  // namespace kavelt::solver_relaxation
