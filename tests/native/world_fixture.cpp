#include "world_fixture.h"

#include "engine/entity.h"

namespace mirel::testing {
namespace {

std::function<Status(WorldOps&)> g_operation;
std::string g_outcome;
bool g_return_status = false;

void world_setup(ModDefinition& mod) {
    mod.add_action("go", [](ModContext& ctx) -> Status {
        if (!g_operation) return {};
        WorldOps world = ctx.world();
        Status status = g_operation(world);
        g_outcome = outcome(status);
        return g_return_status ? std::move(status) : Status();
    });
}
constexpr ModEntry world_mod = {"world-mod", "1.0", &world_setup};

} // namespace

const ModEntry* WorldTest::mod_under_test() const {
    return &world_mod;
}

void WorldTest::SetUp() {
    ModuleTest::SetUp();
    g_operation = nullptr;
    g_outcome.clear();
    use_image({});
}

void WorldTest::TearDown() {
    for (const auto& e : model().protocol_errors) ADD_FAILURE() << e;
    mod.set_game_base(0);
    g_operation = nullptr;
    ModuleTest::TearDown();
}

void WorldTest::use_image(const sim::game::ImageOptions& options) {
    image_ = std::make_unique<sim::game::GameImage>(options);
    mod.set_game_base(image_->base());
    player_ = image_->add_player();
}

void WorldTest::start() {
    host().set_time_ms(10000);
    mod.input_call();
    mod.frame(16);
    new_lines();
}

std::string WorldTest::run(std::function<Status(WorldOps&)> operation) {
    g_operation = std::move(operation);
    g_return_status = action_returns_status;
    g_outcome = "<not run>";
    EXPECT_EQ(mod.queue_action("go"), module::queued);
    mod.frame(16);
    // An action the runner keeps for a model runs the operation again on later ticks.
    if (!action_returns_status) g_operation = nullptr;
    return g_outcome;
}

void WorldTest::run_ms(int ms) {
    for (int t = 0; t < ms; t += 50) mod.frame(50);
}

EntityRef WorldTest::ref(std::uint64_t address, EntityKind kind) const {
    Result<EntityRef> entity = engine::entity_ref(kind, address);
    EXPECT_TRUE(entity) << "no pool entry at that address";
    return entity ? entity.value() : EntityRef{};
}

std::vector<std::string> WorldTest::new_lines() {
    std::vector<std::string> lines = log_messages();
    std::vector<std::string> fresh(
        lines.begin() + std::ptrdiff_t(std::min(seen_lines_, lines.size())), lines.end());
    seen_lines_ = lines.size();
    return fresh;
}

int WorldTest::logged(const std::string& text) const {
    int n = 0;
    for (const auto& line : log_messages()) n += line.find(text) != std::string::npos;
    return n;
}

std::string outcome(const Status& status) {
    if (status) return "ok";
    String text = status.error().text();
    return std::string(text.view().data(), text.view().size());
}

} // namespace mirel::testing
