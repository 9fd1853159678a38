// Supply sharing among neighbouring brigades: one call of ShareSupplies (the
// weights asked of the objects, the dense system built and solved by
// ALGLIB's LU with partial pivoting and its condition check, the transfers
// applied) for 4 to 32 sharers, beside the same system built and solved by
// Eigen's PartialPivLU alone. A brigade collects at most 32 sharers.

#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <memory>
#include <vector>

#include "game/session/KVGame.h"
#include "game/world/CmdObjectTestKinds.h"
#include "game/world/KVCmdObject.h"

namespace {

float Capacity(int i) { return 100.0f + 25.0f * static_cast<float>(i % 7); }
float Supplies(int i) { return 10.0f * static_cast<float>((i * 37) % 11); }

void BM_ShareSupplies(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    kvworldtest::TestApp host;
    std::unique_ptr<KVBrigadeType> type = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Catapult, 1.0f);
    kvworldtest::TestBrigade own(&host.app, type.get());
    own.capacity = 150.0f;
    std::vector<std::unique_ptr<kvworldtest::TestBrigade>> sharers;
    std::vector<KVCmdObject*> pointers;
    for (int i = 0; i < n; ++i) {
        sharers.push_back(std::make_unique<kvworldtest::TestBrigade>(&host.app, type.get()));
        sharers.back()->capacity = Capacity(i);
        pointers.push_back(sharers.back().get());
    }
    for (auto _ : state) {
        own.RemoveCargo(KVCmdObject::kCargoSupplies, -1.0f);
        own.AddCargo(KVCmdObject::kCargoSupplies, 5.0f);
        for (int i = 0; i < n; ++i) {
            sharers[i]->RemoveCargo(KVCmdObject::kCargoSupplies, -1.0f);
            sharers[i]->AddCargo(KVCmdObject::kCargoSupplies, Supplies(i));
        }
        float budget = 1e6f;
        benchmark::DoNotOptimize(own.ShareSupplies(budget, pointers.data(), static_cast<uint32_t>(n)));
    }
}

void BM_EigenPartialPivLU(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<double> weights(n), supplies(n);
    for (int i = 0; i < n; ++i) {
        weights[i] = 150.0 / Capacity(i);
        supplies[i] = Supplies(i);
    }
    for (auto _ : state) {
        Eigen::MatrixXd matrix = Eigen::MatrixXd::Ones(n, n);
        Eigen::VectorXd b(n);
        for (int i = 0; i < n; ++i) {
            matrix(i, i) = weights[i] + 1.0;
            b(i) = weights[i] * supplies[i] - 5.0;
        }
        Eigen::VectorXd x = matrix.partialPivLu().solve(b);
        benchmark::DoNotOptimize(x.data());
    }
}

}  // namespace

BENCHMARK(BM_ShareSupplies)->Arg(4)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK(BM_EigenPartialPivLU)->Arg(4)->Arg(8)->Arg(16)->Arg(32);

BENCHMARK_MAIN();
