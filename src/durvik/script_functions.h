// The game's script functions durvik calls, one row each, declared to the runtime by the
// set-up.
#pragma once

#include "mirel/mod.h"
#include "mirel/script.h"

namespace durvik::script {

using mirel::ScriptFunction;
using T = mirel::ScriptType;

inline constexpr ScriptFunction attribute_rank_get = {
    "attribute_rank_get", 0xD6FBF21F5B371DC1, T::Int32, {T::Handle, T::Int32}};
inline constexpr ScriptFunction attribute_set = {
    "attribute_set", 0xA2B82B1AA25ED1FD, T::None, {T::Handle, T::Int32, T::Int32}};
inline constexpr ScriptFunction player_index = {"player_index", 0x26A8372BB81C7A4F, T::Uint32, {}};
inline constexpr ScriptFunction player_character = {
    "player_character", 0x6BB683FC651CCE47, T::Uint32, {T::Uint32}};
inline constexpr ScriptFunction character_record = {
    "character_record", 0x0CDE8ACB5D22736D, T::Uint32, {T::Uint32}};
inline constexpr ScriptFunction character_points_get = {
    "character_points_get", 0x5BEA2E0B99571F5A, T::Int32, {T::Uint32, T::Int32}};
inline constexpr ScriptFunction character_points_set = {
    "character_points_set", 0xC9441974E6FA0BD7, T::None, {T::Uint32, T::Int32, T::Int32}};
inline constexpr ScriptFunction ability_fill = {
    "ability_fill",
    0x8C63A2329E25363C,
    T::None,
    {T::Handle, T::Int32, T::Float32, T::Boolean, T::Boolean}};
inline constexpr ScriptFunction ability_level = {
    "ability_level", 0xFBAEC2554BC03245, T::None, {T::Handle, T::Int32, T::Int32}};
inline constexpr ScriptFunction ability_unlock = {
    "ability_unlock", 0x10FE878A519C8447, T::None, {T::Handle, T::Int32, T::Int32}};
inline constexpr ScriptFunction ability_meter = {
    "ability_meter", 0xCB46515410D66217, T::Float32, {T::Handle, T::Int32}};
inline constexpr ScriptFunction ability_active = {
    "ability_active", 0x82569A0F4E9DDC34, T::Boolean, {T::Handle, T::Int32}};
inline constexpr ScriptFunction stamina_set = {
    "stamina_set", 0x76405DE098A97F2F, T::None, {T::Handle, T::Float32}};
inline constexpr ScriptFunction stamina_get = {
    "stamina_get", 0x49EC11AA34BD501D, T::Float32, {T::Handle}};
inline constexpr ScriptFunction stamina_drain_set = {
    "stamina_drain_set", 0x7A276DB410A5C2DD, T::None, {T::Handle, T::Float32}};
inline constexpr ScriptFunction stamina_recharge_set = {
    "stamina_recharge_set", 0xC5754B5BCBA36066, T::None, {T::Handle, T::Float32}};
inline constexpr ScriptFunction lung_capacity_set = {
    "lung_capacity_set", 0xD7261ADD945BD73A, T::None, {T::Handle, T::Float32}};

inline constexpr const ScriptFunction* all_rows[] = {
    &attribute_rank_get, &attribute_set,        &player_index,         &player_character,
    &character_record,   &character_points_get, &character_points_set, &ability_fill,
    &ability_level,      &ability_unlock,       &ability_meter,        &ability_active,
    &stamina_set,        &stamina_get,          &stamina_drain_set,    &stamina_recharge_set,
    &lung_capacity_set,
};

// Every row above, for the set-up (and for tests that lend durvik's context).
inline void declare(mirel::ModDefinition& mod) {
    for (const ScriptFunction* row : all_rows) mod.use_script_functions({row});
}

} // namespace durvik::script
