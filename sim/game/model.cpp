#include "game/model.h"

#include <algorithm>

namespace sim::game {
namespace {
constexpr std::uint32_t reference_tag = 0x5157A7E0;
}

std::uint32_t stat_name_hash(const std::string& name) {
    std::uint32_t h = 0;
    for (unsigned char c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        h += c;
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

void GameModel::add_int_stat(StatKey key, std::int32_t value) {
    Stat& s = stats_[key];
    s = Stat{};
    s.kind = StatKind::integer;
    s.int_value = value;
    if (std::find(stat_order_.begin(), stat_order_.end(), key) == stat_order_.end())
        stat_order_.push_back(key);
}

void GameModel::add_float_stat(StatKey key, float value) {
    add_int_stat(key, 0);
    Stat& s = stats_[key];
    s.kind = StatKind::floating;
    s.float_value = value;
}

void GameModel::remove_stat(StatKey key) {
    stats_.erase(key);
}

Stat* GameModel::stat(StatKey key) {
    auto it = stats_.find(key);
    return it == stats_.end() ? nullptr : &it->second;
}

std::array<std::uint32_t, 3> GameModel::stat_reference(StatKey key) const {
    if (!stats_.count(key)) return {};
    auto at = std::find(stat_order_.begin(), stat_order_.end(), key);
    return {reference_tag, std::uint32_t(at - stat_order_.begin() + 1), key.base};
}

Stat* GameModel::stat_by_reference(const std::uint32_t reference[3]) {
    if (reference[0] != reference_tag || reference[1] == 0 || reference[1] > stat_order_.size())
        return nullptr;
    StatKey key = stat_order_[reference[1] - 1];
    if (key.base != reference[2]) return nullptr;
    return stat(key);
}

std::uint32_t GameModel::player_record() const {
    auto character = character_of_player.find(player_index);
    if (character == character_of_player.end()) return 0;
    auto record = record_of_character.find(character->second);
    return record == record_of_character.end() ? 0 : record->second;
}

Entity& GameModel::add_entity(std::uint64_t address, EntityKind kind) {
    auto entity = std::make_unique<Entity>();
    entity->address = address;
    entity->kind = kind;
    std::uint64_t serial = next_handle_++;
    entity->handle.words[0] = 0x100 + serial;
    entity->handle.words[1] = (std::uint64_t(kind) << 32) | serial;
    Entity& out = *entity;
    entities_[address] = std::move(entity);
    return out;
}

void GameModel::remove_entity(std::uint64_t address) {
    entities_.erase(address);
}

Entity* GameModel::entity_at(std::uint64_t address) {
    auto it = entities_.find(address);
    return it == entities_.end() ? nullptr : it->second.get();
}

Entity* GameModel::entity_by_handle(const ScriptHandle& handle) {
    for (auto& [address, entity] : entities_)
        if (entity->handle == handle && entity->has_handle) return entity.get();
    return nullptr;
}

std::vector<Entity*> GameModel::entities() {
    std::vector<Entity*> out;
    for (auto& [address, entity] : entities_) out.push_back(entity.get());
    return out;
}

std::vector<std::string> GameModel::help_texts() const {
    std::vector<std::string> shown;
    for (const HelpTextCall& call : help_text_calls)
        if (call.show && (shown.empty() || call.text != shown.back())) shown.push_back(call.text);
    return shown;
}

int GameModel::calls(const std::string& name) const {
    auto it = calls_.find(name);
    return it == calls_.end() ? 0 : it->second;
}

long GameModel::total_calls() const {
    long n = 0;
    for (const auto& [name, count] : calls_) n += count;
    return n;
}

} // namespace sim::game
