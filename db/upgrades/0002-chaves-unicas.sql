-- Numbers unique over the whole table. Rows of an older version that share
-- one keep it on the earlier row; the later rows get a new one, drawn as the
-- program draws it now.

-- Client card: a new card number (quotes saved under the shared number keep it
-- and stay with the earlier client; the report says so).
@newcard
ALTER TABLE `cliente` ADD UNIQUE KEY IF NOT EXISTS `ux_cliente_carteira` (`carteira`);

-- Voucher barcode: a new barcode; the voucher's receivables, cash entries,
-- clinic case and order of its own company follow it.
@newbarcode
ALTER TABLE `atendimento` ADD UNIQUE KEY IF NOT EXISTS `ux_atendimento_codbarras` (`codbarras`);

-- Hospitalization sheet and prescription numbers: one sequence over the table.
@renumber finternamento id - dthcad
ALTER TABLE `finternamento` ADD UNIQUE KEY IF NOT EXISTS `ux_finternamento_id` (`id`);
@renumber pmedica id - dthcad itpmedica.pmedica
ALTER TABLE `pmedica` ADD UNIQUE KEY IF NOT EXISTS `ux_pmedica_id` (`id`);
