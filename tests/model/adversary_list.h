#pragma once

// The boards of data/adversary-boards.txt, which the adversarial search (bench/solver_adversary)
// found hardest, with the answers of the independent oracle (tests/support/completion_oracle.h).

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kavelt::adversary_list {

struct Listed {
  std::string board;
  std::string kind;
  std::string answer;  // the oracle's: 81 characters, or "unsolvable"
  bool judgeLive;      // the oracle is quick on it, so the tests ask it again
  bool unbounded;      // the solver still needs over the tests' bound: listed, not solved there
};

inline std::vector<Listed> Read() {
  std::vector<Listed> list;
  std::ifstream in(KAVELT_ADVERSARY_BOARDS);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    std::istringstream fields(line);
    Listed l;
    std::string live;
    fields >> l.board >> l.kind >> l.answer >> live;
    l.judgeLive = live == "live";
    l.unbounded = live == "unbounded" || live == "slow";
    list.push_back(l);
  }
  return list;
}

}  // namespace kavelt::adversary_list
