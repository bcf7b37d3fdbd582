-- The secondary indexes the program's statements rely on (built online).

ALTER TABLE `cliente`
  ADD KEY IF NOT EXISTS `ix_cliente_cpf` (`cpf`),
  ADD KEY IF NOT EXISTS `ix_cliente_dthcadastro` (`dthcadastro`),
  ADD KEY IF NOT EXISTS `ix_cliente_empresa_id` (`empresa`, `id`),
  ADD KEY IF NOT EXISTS `ix_cliente_nome` (`nome`);

ALTER TABLE `cendereco`
  ADD KEY IF NOT EXISTS `ix_cendereco_cliente` (`cliente`, `empresa`);

ALTER TABLE `parceiro`
  ADD KEY IF NOT EXISTS `ix_parceiro_nome` (`nome`);

ALTER TABLE `pmedico`
  ADD KEY IF NOT EXISTS `ix_pmedico_parceiro` (`parceiro`);

ALTER TABLE `pendereco`
  ADD KEY IF NOT EXISTS `ix_pendereco_parceiro_empresa` (`parceiro`, `empresa`);

ALTER TABLE `pservico`
  ADD KEY IF NOT EXISTS `ix_pservico_servico` (`servico`, `status`, `parceiro`, `medico`),
  ADD KEY IF NOT EXISTS `ix_pservico_parceiro` (`parceiro`, `medico`, `status`);

ALTER TABLE `servico`
  ADD KEY IF NOT EXISTS `ix_servico_descricao` (`descricao`);

ALTER TABLE `agenda`
  ADD KEY IF NOT EXISTS `ix_agenda_parceiro_medico_dth` (`parceiro`, `medico`, `dthinicial`);

ALTER TABLE `atendimento`
  ADD KEY IF NOT EXISTS `ix_atendimento_dthcadastro` (`dthcadastro`),
  ADD KEY IF NOT EXISTS `ix_atendimento_cliente` (`cliente`, `empcliente`),
  ADD KEY IF NOT EXISTS `ix_atendimento_usucad` (`empresa`, `usucad`, `dthcadastro`),
  ADD KEY IF NOT EXISTS `ix_atendimento_parceiro` (`parceiro`, `dthcadastro`),
  ADD KEY IF NOT EXISTS `ix_atendimento_empresa_id` (`empresa`, `id`);

ALTER TABLE `iatendimento`
  ADD KEY IF NOT EXISTS `ix_iatendimento_agenda` (`agenda`),
  ADD KEY IF NOT EXISTS `ix_iatendimento_ranking` (`parceiro`, `medico`, `atendimento`, `empresa`, `empatendimento`),
  ADD KEY IF NOT EXISTS `ix_iatendimento_atendimento` (`atendimento`, `empresa`, `empatendimento`);

ALTER TABLE `pedido`
  ADD KEY IF NOT EXISTS `ix_pedido_lista` (`empresa`, `emppedido`, `status`, `dthcadastro`);

ALTER TABLE `pplanopag`
  ADD KEY IF NOT EXISTS `ix_pplanopag_plano` (`plano`, `empresa`);

ALTER TABLE `receber`
  ADD KEY IF NOT EXISTS `ix_receber_lancamento` (`empresa`, `lancamento`),
  ADD KEY IF NOT EXISTS `ix_receber_empresa_id` (`empresa`, `id`);

ALTER TABLE `caixas`
  ADD KEY IF NOT EXISTS `ix_caixas_usuario` (`empresa`, `usuario`, `status`);

ALTER TABLE `fluxocaixa`
  ADD KEY IF NOT EXISTS `ix_fluxocaixa_saldo` (`empresa`, `caixa`, `tpcaixa`, `tipo`, `valor`),
  ADD KEY IF NOT EXISTS `ix_fluxocaixa_empresa_id` (`empresa`, `id`);

ALTER TABLE `login`
  ADD KEY IF NOT EXISTS `ix_login_login` (`login`);

ALTER TABLE `orcamento`
  ADD KEY IF NOT EXISTS `ix_orcamento_carteira` (`carteira`);

ALTER TABLE `iorcamento`
  ADD KEY IF NOT EXISTS `ix_iorcamento_orcamento` (`orcamento`, `empresa`);

ALTER TABLE `climed`
  ADD KEY IF NOT EXISTS `ix_climed_cliente` (`cliente`, `empcliente`),
  ADD KEY IF NOT EXISTS `ix_climed_codbarras` (`codbarras`);

ALTER TABLE `clicir`
  ADD KEY IF NOT EXISTS `ix_clicir_cliente` (`cliente`, `empcliente`),
  ADD KEY IF NOT EXISTS `ix_clicir_codbarras` (`codbarras`);

ALTER TABLE `iclimed`
  ADD KEY IF NOT EXISTS `ix_iclimed_climed` (`climed`, `empresa`);

ALTER TABLE `iclicir`
  ADD KEY IF NOT EXISTS `ix_iclicir_clicir` (`clicir`, `empresa`);

ALTER TABLE `itpmedica`
  ADD KEY IF NOT EXISTS `ix_itpmedica_pmedica` (`pmedica`, `empresa`);

ALTER TABLE `medicamento`
  ADD KEY IF NOT EXISTS `ix_medicamento_nome` (`nome`);

ALTER TABLE `smedicamento`
  ADD KEY IF NOT EXISTS `ix_smedicamento_id` (`id`),
  ADD KEY IF NOT EXISTS `ix_smedicamento_cliente` (`cliente`, `empcliente`),
  ADD KEY IF NOT EXISTS `ix_smedicamento_dthsaida` (`empresa`, `dthsaida`);

ALTER TABLE `logsync`
  ADD KEY IF NOT EXISTS `ix_logsync_origem_id` (`origem`, `id`);
