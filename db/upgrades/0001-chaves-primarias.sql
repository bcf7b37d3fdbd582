-- Primary keys of the tables that the branches have without one.

-- Tables the central system keeps (this program only reads them, the medicine
-- stock apart): a key held by two rows stops the step, changes nothing and is
-- listed in the report, to be settled with the central office.
@refuse parceiro id
ALTER TABLE `parceiro` ADD PRIMARY KEY IF NOT EXISTS (`id`);
@refuse pmedico id
ALTER TABLE `pmedico` ADD PRIMARY KEY IF NOT EXISTS (`id`);
@refuse pendereco id
ALTER TABLE `pendereco` ADD PRIMARY KEY IF NOT EXISTS (`id`);
@refuse pservico id
ALTER TABLE `pservico` ADD PRIMARY KEY IF NOT EXISTS (`id`);
@refuse servico id
ALTER TABLE `servico` ADD PRIMARY KEY IF NOT EXISTS (`id`);
@refuse especialidade id,empresa
ALTER TABLE `especialidade` ADD PRIMARY KEY IF NOT EXISTS (`id`, `empresa`);
@refuse exame id,empresa
ALTER TABLE `exame` ADD PRIMARY KEY IF NOT EXISTS (`id`, `empresa`);
@refuse planopag id,empresa
ALTER TABLE `planopag` ADD PRIMARY KEY IF NOT EXISTS (`id`, `empresa`);
@refuse pplanopag id,empresa
ALTER TABLE `pplanopag` ADD PRIMARY KEY IF NOT EXISTS (`id`, `empresa`);
@refuse empresa id
ALTER TABLE `empresa` ADD PRIMARY KEY IF NOT EXISTS (`id`);
@refuse login id
ALTER TABLE `login` ADD PRIMARY KEY IF NOT EXISTS (`id`);
@refuse medicamento id,empresa
ALTER TABLE `medicamento` ADD PRIMARY KEY IF NOT EXISTS (`id`, `empresa`);
@refuse atualiza empresa,versao
ALTER TABLE `atualiza` ADD PRIMARY KEY IF NOT EXISTS (`empresa`, `versao`);

-- Rows this program writes with ids of max + 1, which two stations could both
-- take: the later row of a pair takes the next id, as a new row would.
-- @renumber TABLE COLUMN PER-COLUMN|- LATER-BY-COLUMN
@renumber agenda id - dthinicial
ALTER TABLE `agenda` ADD PRIMARY KEY IF NOT EXISTS (`id`);
@renumber receber id empresa dtlanc
ALTER TABLE `receber` ADD PRIMARY KEY IF NOT EXISTS (`id`, `empresa`);
@renumber fluxocaixa id empresa dthlanc
ALTER TABLE `fluxocaixa` ADD PRIMARY KEY IF NOT EXISTS (`id`, `empresa`);
